// The profile page opened without a connection: it fills its fields from the profile map kept
// on this computer ("profile_map_key"), a missing or unreadable map leaves them empty, and the
// actions that need the service say the user is offline instead of trying.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include "quorvel/app/widgets/app_view.h"
#include "quorvel/profile/widgets/profile_screen.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel {
namespace {

struct OfflineProfileScreenTest : testing::ShellFixture {
  std::unique_ptr<AppState> state;
  std::unique_ptr<AppView> view;

  void SetUp() override {
    connectionKinds = nlohmann::json::array({"none"});
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    state = makeAppState(true);
  }
  void TearDown() override {
    view.reset();
    testing::drainEvents();
    settleAccountChecks(*state);
    testing::drainEvents();
  }

  void openProfile() {
    view.reset();
    testing::drainEvents();
    view = std::make_unique<AppView>(*state, channels, "/profile");
    view->resize(1512, 982);
    view->show();
    ASSERT_TRUE(testing::waitUntil([&] { return !state->loadingNotifier().isLoading(); }));
    ASSERT_NE(view->findChild<QWidget*>("profile_screen"), nullptr);
  }
  QString field(const char* name) const {
    auto* f = view->findChild<FloatingLabelTextFormField*>(name);
    return f ? f->lineEdit()->text() : QStringLiteral("<missing>");
  }
};

TEST_F(OfflineProfileScreenTest, FieldsComeFromTheStoredProfileMap) {
  struct Case {
    const char* label;
    std::optional<std::string> stored;  // none: no map kept
    std::vector<std::pair<const char*, const char*>> fields;
  };
  const nlohmann::json map = {{"email", "ann@example.com"},
                              {"phone", "+441234567"},
                              {"firstName", "Ann"},
                              {"lastname", "Lee"},
                              {"company", "Quarry Ltd"},
                              {"designation", "Engineer"},
                              {"userId", "u-1"},
                              {"dimension", "Millimetre"},
                              {"power", "Kilowatts"},
                              {"force", "Lbs"}};
  const std::vector<std::pair<const char*, const char*>> empty = {
      {"first_name_field", ""}, {"last_name_field", ""}, {"email_field", ""},
      {"phone_field", ""},      {"company_field", ""},   {"designation_field", ""}};
  const Case cases[] = {
      {"a stored map",
       map.dump(),
       {{"first_name_field", "Ann"},
        {"last_name_field", "Lee"},
        {"email_field", "ann@example.com"},
        {"phone_field", "+441234567"},
        {"company_field", "Quarry Ltd"},
        {"designation_field", "Engineer"}}},
      {"no stored map", std::nullopt, empty},
      {"an unreadable map", std::string("{not json"), empty},
      {"a map that is not an object", std::string("[1,2]"), empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    storage.entries.erase("qvel_collection:profile_map_key");
    if (c.stored) storage.entries["qvel_collection:profile_map_key"] = *c.stored;
    openProfile();
    const QString first = QString::fromLatin1(c.fields.front().second);
    ASSERT_TRUE(testing::waitUntil([&] {
      return field("first_name_field") == first &&
             QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    testing::drainEvents();
    for (const auto& [name, text] : c.fields) EXPECT_EQ(field(name), text) << name;
    if (c.stored == map.dump()) {
      // The stored units, not the defaults of a profile never loaded in this run.
      for (const auto& [name, unit] :
           {std::pair{"dimension_drop_down", "Millimetre"},
            std::pair{"power_drop_down", "Kilowatts"}, std::pair{"force_drop_down", "Lbs"}}) {
        auto* drop = view->findChild<CustomDropDown*>(name);
        ASSERT_NE(drop, nullptr) << name;
        EXPECT_TRUE(testing::waitUntil([&] { return drop->comboBox()->currentText() == unit; }))
            << name << " shows " << drop->comboBox()->currentText().toStdString();
      }
      EXPECT_NE(state->profileBloc().state().isProfileChanged, true);
      EXPECT_TRUE(testing::grabForLook(view.get(), "offline_profile.png"));
    }
  }
}

TEST_F(OfflineProfileScreenTest, ChangingThePasswordOfflineSaysSoAndOpensNothing) {
  nlohmann::json map = {{"email", "ann@example.com"}, {"firstName", "Ann"}, {"lastname", "Lee"}};
  storage.entries["qvel_collection:profile_map_key"] = map.dump();
  openProfile();
  ASSERT_TRUE(testing::waitUntil([&] { return field("first_name_field") == "Ann"; }));
  auto* link = view->findChild<QWidget*>("change_password_link");
  ASSERT_NE(link, nullptr);
  QTest::mouseClick(link, Qt::LeftButton);
  // The offline warning, not a request that cannot be answered.
  ASSERT_TRUE(testing::waitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      for (auto* label : top->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == ProfileScreen::kOfflineMessage) return true;
      }
    }
    return false;
  }));
  testing::drainEvents();
  EXPECT_EQ(view->findChild<QWidget*>("change_password_dialog"), nullptr);
}

}  // namespace
}  // namespace quorvel
