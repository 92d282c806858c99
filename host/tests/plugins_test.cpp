#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "quorvel_plugins/connectivity/connectivity_plugin.h"
#include "quorvel_plugins/connectivity/interface_monitor.h"
#include "quorvel_plugins/file_selector/file_selector_plugin.h"
#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"
#include "quorvel_plugins/url_launcher/url_launcher_plugin.h"
#include "quorvel_plugins/window_size/window_size_plugin.h"
#include "support/test_support.h"
#include "vantro/event_channel.h"

namespace quorvane {
namespace {

using nlohmann::json;
using quorvane::testing::callMethod;
using quorvane::testing::waitUntil;
using Kind = vantro::MethodReply::Kind;

// A plugin registrar over a router of its own, with a host window around the view.
struct PluginHarness {
  PluginHarness() : view(new QWidget(&window)), registrar("test", router.platformEnd(), view) {}
  vantro::MessageRouter router;
  QWidget window;
  QWidget* view;
  vantro::PluginRegistrar registrar;
};

// --- connectivity

NetworkInterface interface(const char* name, bool defaultRoute, bool wireless = false) {
  NetworkInterface result;
  result.name = name;
  result.up = true;
  result.running = true;
  result.defaultRoute = defaultRoute;
  result.wireless = wireless;
  return result;
}

struct KindsCase {
  const char* name;
  std::vector<NetworkInterface> interfaces;
  std::vector<std::string> kinds;
};

void PrintTo(const KindsCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectionKindsTest : public ::testing::TestWithParam<KindsCase> {};

TEST_P(ConnectionKindsTest, FromInterfaces) {
  EXPECT_EQ(connectionKindsOf(GetParam().interfaces), GetParam().kinds);
}

NetworkInterface loopback() {
  NetworkInterface lo = interface("lo", true);
  lo.loopback = true;
  return lo;
}

NetworkInterface down(const char* name) {
  NetworkInterface result = interface(name, true);
  result.running = false;
  return result;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionKindsTest,
    ::testing::Values(
        KindsCase{"NoInterfaces", {}, {"none"}}, KindsCase{"LoopbackOnly", {loopback()}, {"none"}},
        KindsCase{"CableWithoutDefaultRoute", {interface("eth0", false)}, {"none"}},
        KindsCase{"CableNotRunning", {down("enp3s0")}, {"none"}},
        KindsCase{"Cable", {loopback(), interface("enp3s0", true)}, {"ethernet"}},
        KindsCase{"WirelessByKernelFlag", {interface("radio0", true, true)}, {"wifi"}},
        KindsCase{"WirelessByName", {interface("wlp2s0", true)}, {"wifi"}},
        KindsCase{"VpnOverWifiInFixedOrder",
                  {interface("wg0", true), interface("wlan0", true), interface("eth0", true)},
                  {"ethernet", "wifi", "vpn"}},
        KindsCase{"MobileAndBluetooth",
                  {interface("bnep0", true), interface("wwan0", true)},
                  {"mobile", "bluetooth"}},
        KindsCase{
            "UnknownKindOnce", {interface("br0", true), interface("veth1", true)}, {"other"}}),
    [](const auto& info) { return std::string(info.param.name); });

class FakeConnectivity : public ConnectivitySource {
 public:
  explicit FakeConnectivity(std::vector<std::string>* kinds) : _kinds(kinds) {}
  std::vector<std::string> connectionKinds() override { return *_kinds; }
  void setChangeHandler(std::function<void()> onChange) override { *changeHandler = onChange; }
  std::shared_ptr<std::function<void()>> changeHandler = std::make_shared<std::function<void()>>();

 private:
  std::vector<std::string>* _kinds;
};

TEST(ConnectivityPluginTest, CheckAndChangeStream) {
  PluginHarness harness;
  std::vector<std::string> kinds{"ethernet"};
  auto source = std::make_unique<FakeConnectivity>(&kinds);
  std::shared_ptr<std::function<void()>> change = source->changeHandler;
  harness.registrar.addPlugin(makeConnectivityPlugin(harness.registrar, std::move(source)));

  vantro::MethodReply check = callMethod(harness.router.appEnd(), kConnectivityChannel, "check");
  ASSERT_TRUE(check.isSuccess());
  EXPECT_EQ(check.value, json({"ethernet"}));

  vantro::EventChannel status(harness.router.appEnd(), kConnectivityStatusChannel);
  std::vector<json> events;
  status.listen(nullptr, [&](const json& event) { events.push_back(event); });
  // The subscription is in place once a call sent after it has been answered.
  ASSERT_TRUE(callMethod(harness.router.appEnd(), kConnectivityChannel, "check").isSuccess());

  kinds = {"none"};
  (*change)();
  (*change)();  // nothing new: not reported again
  kinds = {"wifi", "vpn"};
  (*change)();
  ASSERT_TRUE(waitUntil([&] { return events.size() >= 2; }));
  ASSERT_TRUE(callMethod(harness.router.appEnd(), kConnectivityChannel, "check").isSuccess());
  EXPECT_EQ(events, (std::vector<json>{json({"none"}), json({"wifi", "vpn"})}));
  status.cancel();
}

TEST(ConnectivityPluginTest, SystemInterfacesGiveAnAnswer) {
  PluginHarness harness;
  registerConnectivityPlugin(&harness.registrar);
  vantro::MethodReply check = callMethod(harness.router.appEnd(), kConnectivityChannel, "check");
  ASSERT_TRUE(check.isSuccess());
  ASSERT_TRUE(check.value.is_array());
  EXPECT_FALSE(check.value.empty());
}

// --- window size

TEST(WindowSizePluginTest, SetsTheHostWindowsMinimumSize) {
  PluginHarness harness;
  registerWindowSizePlugin(&harness.registrar);
  vantro::MethodReply reply = callMethod(harness.router.appEnd(), kWindowSizeChannel,
                                         "setMinWindowSize", {{"width", 360.0}, {"height", 500.0}});
  ASSERT_TRUE(reply.isSuccess()) << reply.message;
  EXPECT_EQ(harness.window.minimumSize(), QSize(360, 500));  // 96 DPI offscreen
  EXPECT_EQ(harness.view->minimumSize(), QSize(0, 0));
}

TEST(WindowSizePluginTest, RejectsBadSizes) {
  PluginHarness harness;
  registerWindowSizePlugin(&harness.registrar);
  for (const json& arguments : {json{{"width", -1.0}, {"height", 500.0}}, json{{"width", 360.0}},
                                json{{"width", "360"}, {"height", 500.0}}, json(nullptr)}) {
    vantro::MethodReply reply =
        callMethod(harness.router.appEnd(), kWindowSizeChannel, "setMinWindowSize", arguments);
    EXPECT_EQ(reply.code, "bad_arguments") << arguments.dump();
  }
  EXPECT_EQ(harness.window.minimumSize(), QSize(0, 0));
}

// A huge minimum once allocated gigabytes, and 16,777,215 px or more silently cleared it.
TEST(WindowSizePluginTest, RefusesSizesBeyondTheScreen) {
  PluginHarness harness;
  registerWindowSizePlugin(&harness.registrar);
  ASSERT_TRUE(callMethod(harness.router.appEnd(), kWindowSizeChannel, "setMinWindowSize",
                         {{"width", 300.0}, {"height", 200.0}})
                  .isSuccess());
  const QSize screen = harness.window.screen()->availableGeometry().size();
  for (const json& arguments :
       {json{{"width", 1e6}, {"height", 500.0}}, json{{"width", 300.0}, {"height", 16777215.0}},
        json{{"width", 1e308}, {"height", 1e308}},
        json{{"width", screen.width() + 1.0}, {"height", 100.0}}}) {
    vantro::MethodReply reply =
        callMethod(harness.router.appEnd(), kWindowSizeChannel, "setMinWindowSize", arguments);
    EXPECT_EQ(reply.code, "bad_arguments") << arguments.dump();
    EXPECT_EQ(harness.window.minimumSize(), QSize(300, 200)) << "unchanged";
  }
  EXPECT_TRUE(callMethod(harness.router.appEnd(), kWindowSizeChannel, "setMinWindowSize",
                         {{"width", screen.width() * 1.0}, {"height", screen.height() * 1.0}})
                  .isSuccess());
  EXPECT_EQ(harness.window.minimumSize(), screen);
}

// --- URL launching

struct UrlCase {
  const char* url;
  bool opened;  // reaches the desktop's handler
};

void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << '"' << c.url << '"';
}

class UrlLauncherPluginTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlLauncherPluginTest, OnlyHttpsMailtoAndTelLinksAreOpened) {
  PluginHarness harness;
  std::vector<QUrl> opened;
  harness.registrar.addPlugin(makeUrlLauncherPlugin(harness.registrar, [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  }));
  vantro::MethodReply reply =
      callMethod(harness.router.appEnd(), kUrlLauncherChannel, "launch", {{"url", GetParam().url}});
  if (GetParam().opened) {
    ASSERT_TRUE(reply.isSuccess()) << reply.message;
    EXPECT_EQ(reply.value, json(true));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(GetParam().url));
  } else {
    EXPECT_EQ(reply.code, "refused");
    EXPECT_TRUE(opened.empty());
    if (std::string(GetParam().url).size() > 8) {
      EXPECT_EQ(reply.message.find(GetParam().url), std::string::npos) << "never repeated";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlLauncherPluginTest,
    ::testing::Values(UrlCase{"https://example.com/help?x=1", true},
                      UrlCase{"HTTPS://EXAMPLE.COM", true},
                      UrlCase{"mailto:support@example.com", true},
                      UrlCase{"mailto:a%40b@example.com,c@example.com", true},
                      UrlCase{"http://example.com", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"https://", false},
                      UrlCase{"mailto:", false}, UrlCase{"", false}, UrlCase{"not a url", false},
                      // credentials and attachments
                      UrlCase{"https://user:secret@example.com/", false},
                      UrlCase{"https://user@example.com/", false},
                      UrlCase{"mailto:a@example.com?attach=/etc/passwd", false},
                      UrlCase{"mailto:a@example.com?ATTACHMENT=~/.ssh/id", false},
                      UrlCase{"mailto:a@example.com?att%61ch=/etc/passwd", false},
                      UrlCase{"mailto:a@example.com?subject=Help&body=Hi", true},
                      // the help screen's phone link
                      UrlCase{"tel:+1-800-555-0100", true}, UrlCase{"tel:0800%20555%200100", true},
                      UrlCase{"tel:", false}, UrlCase{"tel:call-me", false},
                      UrlCase{"tel:+1800?x=1", false}, UrlCase{"sms:+18005550100", false}));

TEST(UrlLauncherPluginTest, RefusalOfTheDesktopIsFalse) {
  PluginHarness harness;
  harness.registrar.addPlugin(
      makeUrlLauncherPlugin(harness.registrar, [](const QUrl&) { return false; }));
  vantro::MethodReply reply = callMethod(harness.router.appEnd(), kUrlLauncherChannel, "launch",
                                         {{"url", "https://example.com"}});
  ASSERT_TRUE(reply.isSuccess());
  EXPECT_EQ(reply.value, json(false));
}

// --- file selection

TEST(FileSelectorPluginTest, NameFilters) {
  json groups = json::array({{{"label", "Images"}, {"extensions", {"gif", "jpeg", "jpg", "png"}}},
                             {{"label", "Odd (x)"}, {"extensions", {"a)b", "txt"}}},
                             {{"label", "Nothing"}, {"extensions", json::array()}},
                             {{"extensions", {"pdf"}}}});
  EXPECT_EQ(nameFiltersFor(groups),
            QStringList({"Images (*.gif *.jpeg *.jpg *.png)", "Odd x (*.txt)", "Files (*.pdf)"}));
  EXPECT_TRUE(nameFiltersFor(json(nullptr)).isEmpty());
}

// Separators and line breaks in a label would split one filter into several forged ones.
TEST(FileSelectorPluginTest, LabelsAreCleanedOfSeparatorsAndLineBreaks) {
  const std::vector<std::pair<std::string, QString>> cases = {
      {"Images;;All (*)", "Images All * (*.png)"},
      {"Images\nAll files (*)", "Images All files * (*.png)"},
      {"A\r\nB\tC\x01"
       "D",
       "A B C D (*.png)"},
      {"Line\xE2\x80\xA8Sep", "Line Sep (*.png)"},
      {";;\n", "Files (*.png)"},
  };
  for (const auto& [label, expected] : cases) {
    const json groups = json::array({{{"label", label}, {"extensions", {"png"}}}});
    EXPECT_EQ(nameFiltersFor(groups), QStringList{expected}) << label;
  }
}

QFileDialog* openDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

TEST(FileSelectorPluginTest, RepliesWithTheChosenFileOrNull) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString picture = folder.filePath("photo.png");
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  PluginHarness harness;
  registerFileSelectorPlugin(&harness.registrar);
  vantro::MethodChannel channel(harness.router.appEnd(), kFileSelectorChannel);
  const json arguments = {
      {"typeGroups", json::array({{{"label", "Images"}, {"extensions", {"png"}}}})}};

  for (bool accept : {true, false}) {
    std::optional<vantro::MethodReply> reply;
    channel.invokeMethod("openFile", arguments,
                         [&](const vantro::MethodReply& answer) { reply = answer; });
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; })) << "no dialog";
    QFileDialog* dialog = openDialog();
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Images (*.png)"});
    // One dialog at a time: a second call while this one is open is refused.
    EXPECT_EQ(callMethod(harness.router.appEnd(), kFileSelectorChannel, "openFile", arguments).code,
              "already_open");
    if (accept) {
      // The dialog leaves the typed name alone while the user is typing into it.
      if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
      dialog->selectFile(picture);
      QMetaObject::invokeMethod(dialog, "accept");
    } else {
      dialog->reject();
    }
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->isSuccess());
    EXPECT_EQ(reply->value, accept ? json(picture.toStdString()) : json(nullptr));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  }
}

// --- secure storage

// A keyring whose calls wait until released: a call waiting on its unlock prompt ends only when
// the user answers.
class StuckKeyring : public SecretBackend {
 public:
  std::optional<std::string> read(const std::string&) const override {
    hold();
    return "late";
  }
  void write(const std::string&, const std::string&) const override { hold(); }
  bool remove(const std::string&) const override {
    hold();
    return true;
  }
  void removeAll() const override { hold(); }
  void close() override { closed = true; }

  void release() {
    std::lock_guard lock(_mutex);
    _released = true;
    _changed.notify_all();
  }

  mutable std::atomic<bool> entered{false};
  std::atomic<bool> closed{false};

 private:
  void hold() const {
    entered = true;
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _released; });
  }

  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  bool _released = false;
};

// Closing the window takes the plugin with it while the keyring holds a call: the plugin goes at
// once, answers what is still open, and the keyring's late answer reaches no one.
TEST(SecureStoragePluginTest, ItsEndNeverWaitsForAKeyringCallThatDoesNotEnd) {
  auto keyring = std::make_shared<StuckKeyring>();
  vantro::MessageRouter router;
  auto registrar =
      std::make_unique<vantro::PluginRegistrar>("secure_storage", router.platformEnd(), nullptr);
  registrar->addPlugin(makeSecureStoragePlugin(*registrar, keyring));
  vantro::MethodChannel channel(router.appEnd(), kSecureStorageChannel);
  std::vector<vantro::MethodReply> replies;
  auto record = [&replies](const vantro::MethodReply& reply) { replies.push_back(reply); };
  channel.invokeMethod("read", {{"key", "held"}}, record);
  channel.invokeMethod("write", {{"key", "queued"}, {"value", "v"}}, record);
  ASSERT_TRUE(waitUntil([&] { return keyring->entered.load(); }));

  // Should the end wait for the keyring, the keyring lets go after a bound and the test says so.
  std::mutex mutex;
  std::condition_variable endedChanged;
  bool ended = false;
  bool letGoFirst = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    letGoFirst = !endedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return ended; });
    keyring->release();
  });
  registrar.reset();
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  endedChanged.notify_all();
  watchdog.join();
  EXPECT_FALSE(letGoFirst) << "the plugin's end waited for the keyring";
  EXPECT_TRUE(keyring->closed);

  ASSERT_TRUE(waitUntil([&] { return replies.size() == 2; }));
  for (const auto& reply : replies) EXPECT_EQ(reply.code, "secure_storage_error");
  // The worker lets go of the keyring once the held call has ended; its answer went nowhere.
  ASSERT_TRUE(waitUntil([&] { return keyring.use_count() == 1; }));
  EXPECT_EQ(replies.size(), 2u);
}

}  // namespace
}  // namespace quorvane
