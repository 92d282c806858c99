// The window during start-up: it shows what start-up waits for, can be closed while the desktop's
// keyring has not answered, and a failed start-up says in plain words what to do and tries
// again.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "core/fake_platform_channels.h"
#include "object_store/store_error.h"
#include "quorvel/app/widgets/app_bootstrap.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::FakePlatformChannels;
using testing::FakeSecureStorage;
using testing::findByName;
using testing::waitUntil;

constexpr const char* kSecureStorageChannel = "quorvel/secure_storage";

// Channels whose secure store does not answer while `held` (a keyring waiting on its unlock
// prompt); every other channel answers as the fake does.
class KeyringChannels : public FakePlatformChannels {
 public:
  void invokeMethod(const std::string& channel, const std::string& method,
                    const nlohmann::json& arguments, ReplyHandler onReply) override {
    if (held && channel == kSecureStorageChannel) {
      heldReplies->push_back(std::move(onReply));
      return;
    }
    FakePlatformChannels::invokeMethod(channel, method, arguments, std::move(onReply));
  }
  bool held = false;
  // Outlives the channels, so the calls can end after the window has gone.
  std::shared_ptr<std::vector<ReplyHandler>> heldReplies =
      std::make_shared<std::vector<ReplyHandler>>();
};

struct StartUpWindowTest : ::testing::Test {
  QPointer<QWidget> root = new QWidget;
  // Owned by the root, as the module's entry makes them.
  KeyringChannels* channels = new KeyringChannels;
  FakeSecureStorage storage{*channels};
  int built = 0;

  void SetUp() override {
    channels->setParent(root);
    channels->setHandler(kWindowSizeChannel, [](const std::string&, const nlohmann::json&) {
      return testing::success();
    });
    root->resize(1280, 720);
    root->show();
  }
  void TearDown() override { delete root; }

  void start() {
    // One object store per process: every start-up here shares this folder.
    static QTemporaryDir folder;
    StartUpOptions options;
    options.documentsFolder = folder.filePath("Documents").toStdString();
    options.preferencesFile = folder.filePath("analytics.json").toStdString();
    options.serviceBaseUrl = "https://127.0.0.1:9/";
    appBootstrap(root, *channels, options, [this](AppState&) -> QWidget* {
      ++built;
      auto* view = new QWidget;
      view->setObjectName("started_view");
      return view;
    });
  }

  QString shownText(const char* name) {
    auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label && label->isVisible() ? label->text() : QString();
  }
};

TEST_F(StartUpWindowTest, AKeyringThatDoesNotAnswerIsNamedAndTheWindowStillCloses) {
  channels->held = true;
  const auto heldReplies = channels->heldReplies;
  start();
  ASSERT_TRUE(waitUntil([&] { return !heldReplies->empty(); }));
  auto* progress = findByName(root.data(), "start_up_progress");
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_TRUE(shownText("start_up_progress_text").contains("keyring"))
      << shownText("start_up_progress_text").toStdString();

  // Closing now takes the window and its channels at once; start-up ends without a view.
  delete root;
  channels = nullptr;
  // The keyring answers late, as a cancelled prompt does; start-up ends there.
  for (auto& reply : *heldReplies) {
    reply(testing::error("secure_storage_error", "cancelled"));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(built, 0);
}

TEST_F(StartUpWindowTest, ALockedKeyringIsExplainedInPlainWordsAndTryingAgainStarts) {
  storage.failure = testing::error(
      "secure_storage_error",
      "cannot write to the secret service: Cannot create an item in a locked collection");
  start();
  ASSERT_TRUE(waitUntil([&] { return !shownText("start_up_error_reason").isEmpty(); }));
  const QString reason = shownText("start_up_error_reason");
  EXPECT_TRUE(reason.contains("keyring is locked")) << reason.toStdString();
  EXPECT_TRUE(reason.contains("Unlock the keyring")) << reason.toStdString();
  EXPECT_TRUE(reason.contains("then try again")) << reason.toStdString();
  // The technical text is for the log, not for the page.
  for (const char* technical : {"secure_storage_error", "appClientId", "locked collection",
                                "Secure store", "secret service"}) {
    EXPECT_FALSE(reason.contains(technical)) << technical;
  }
  auto* progress = root->findChild<QWidget*>("start_up_progress");
  EXPECT_TRUE(!progress || !progress->isVisible());

  // The user unlocks the keyring and tries again.
  storage.failure.reset();
  auto* again = findByName<QPushButton>(root.data(), "start_up_try_again");
  ASSERT_TRUE(again);
  testing::click(again);
  ASSERT_TRUE(waitUntil([&] { return built == 1; }));
  auto* started = findByName(root.data(), "started_view");
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->isVisible());
  ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("start_up_error") == nullptr; }));
}

// Enter is "Try again" as soon as the failure page shows, without a Tab first: whether the
// window was active while the page was made, or behind the keyring's unlock prompt, which had
// the focus until the user refused it.
TEST_F(StartUpWindowTest, EnterTriesAgainOnTheFailurePage) {
  for (const bool behindThePrompt : {false, true}) {
    SCOPED_TRACE(behindThePrompt ? "behind the prompt" : "active");
    QWidget prompt;
    if (behindThePrompt) {
      testing::showAndSettle(&prompt);
      prompt.activateWindow();
      ASSERT_TRUE(waitUntil([&] { return prompt.isActiveWindow(); }));
    } else {
      root->activateWindow();
      ASSERT_TRUE(waitUntil([&] { return root->isActiveWindow(); }));
    }
    storage.failure =
        testing::error("secure_storage_error", "cannot read from the secret service: locked");
    start();
    ASSERT_TRUE(waitUntil([&] { return !shownText("start_up_error_reason").isEmpty(); }));
    if (behindThePrompt) {
      prompt.close();
      root->activateWindow();
      ASSERT_TRUE(waitUntil([&] { return root->isActiveWindow(); }));
    }
    storage.failure.reset();
    const int before = built;
    QTest::keyClick(root->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return built == before + 1; })) << "Enter did not try again";
  }
}

// A locked keyring whose unlock prompt the user refuses is asked once: the failure page follows
// the first refusal instead of a prompt for each entry start-up reads.
TEST_F(StartUpWindowTest, ALockedKeyringIsAskedOnceBeforeTheFailurePage) {
  storage.failure =
      testing::error("secure_storage_error", "cannot read from the secret service: locked");
  start();
  ASSERT_TRUE(waitUntil([&] { return !shownText("start_up_error_reason").isEmpty(); }));
  int asked = 0;
  for (const auto& call : channels->calls) asked += call.channel == kSecureStorageChannel;
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shownText("start_up_error_reason").contains("Unlock the keyring"));
}

// The failure page looks like the application's other messages: a card no wider than a message
// in the middle of the window, the reason wrapped in the body type, and the application's own
// button.
TEST_F(StartUpWindowTest, TheFailurePageIsAMessageCardInTheApplicationsLook) {
  storage.failure =
      testing::error("secure_storage_error", "cannot read from the secret service: locked");
  start();
  ASSERT_TRUE(waitUntil([&] { return !shownText("start_up_error_reason").isEmpty(); }));
  auto* page = findByName(root.data(), "start_up_error");
  auto* reason = findByName<QLabel>(root.data(), "start_up_error_reason");
  auto* again = findByName<QPushButton>(root.data(), "start_up_try_again");
  ASSERT_TRUE(page && reason && again);
  ASSERT_TRUE(waitUntil([&] { return page->width() == root->width(); }));

  EXPECT_LE(reason->width(), 480);
  EXPECT_GE(QFontInfo(reason->font()).pixelSize(), 14);
  // Several lines, all shown.
  const QFontMetrics metrics(reason->font());
  EXPECT_GE(reason->height(), 2 * metrics.lineSpacing());
  EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
  const QPoint middle = reason->mapTo(root.data(), reason->rect().center());
  EXPECT_NEAR(middle.x(), root->width() / 2, 2);
  EXPECT_TRUE(qobject_cast<CustomElevatedButton*>(again));
  EXPECT_GE(again->height(), 40);
  EXPECT_TRUE(again->isVisible());
  EXPECT_LE(again->mapTo(root.data(), QPoint(0, again->height())).y(), root->height());
}

TEST(StartUpFailureTextTest, EachKindOfFailureSaysWhatToDo) {
  const struct {
    std::exception_ptr error;
    const char* says;
  } cases[] = {
      {std::make_exception_ptr(SecureStoreError("Secure store read of ec failed: timeout")),
       "Unlock the keyring"},
      {std::make_exception_ptr(object_store::StoreError(object_store::StoreError::Kind::io,
                                                        "disk I/O error at /home/x")),
       "Documents folder"},
      {std::make_exception_ptr(std::out_of_range("Flavour setting missing: sk")), "Try again"},
  };
  for (const auto& each : cases) {
    const QString text = startUpFailureText(each.error);
    EXPECT_TRUE(text.contains(each.says)) << text.toStdString();
    for (const char* technical : {"failed", "/home/x", "Flavour"}) {
      EXPECT_FALSE(text.contains(technical)) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace quorvel
