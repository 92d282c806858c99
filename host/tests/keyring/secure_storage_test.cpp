// The secure-storage plugin against a real secret service: the test is started inside a
// session bus of its own (dbus-run-session), and the suite starts a keyring daemon on it
// whose keyrings live in a temporary home. The suite answers the daemon's unlock prompts itself,
// as the desktop's prompter would: it refuses them, or holds one open until told.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "keyring/secret_service_probe.h"
#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using nlohmann::json;
using quorvane::testing::callMethod;
using quorvane::testing::waitUntil;

const char* const kSecretService = "org.freedesktop.secrets";
const char* const kKeyringPassword = "quorvel-test";

// The desktop's prompter as the keyring daemon reaches it: it begins a prompt for the daemon,
// then answers the password question at once with a refusal, or holds it open until answered.
class TestPrompter : public QDBusVirtualObject {
 public:
  static constexpr const char* kService = "org.gnome.keyring.SystemPrompter";
  static constexpr const char* kPath = "/org/gnome/keyring/Prompter";

  bool holdPasswordQuestions = false;
  int questionsAsked = 0;
  int promptsClosed = 0;

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString method = message.member();
    if (method == "BeginPrompting") {
      connection.send(message.createReply());
      _caller = message.service();
      _callback = message.arguments().value(0).value<QDBusObjectPath>().path();
      // Ready for the question; no secret is exchanged in this prompter.
      answer(QString());
      return true;
    }
    if (method == "PerformPrompt") {
      connection.send(message.createReply());
      ++questionsAsked;
      if (!holdPasswordQuestions) answer("no");
      return true;
    }
    if (method == "StopPrompting") {
      connection.send(message.createReply());
      ++promptsClosed;
      return true;
    }
    return false;
  }

  QString introspect(const QString&) const override { return {}; }

  // The user's answer to the question held open ("no": the prompt is dismissed).
  void answer(const QString& reply) {
    QDBusMessage ready = QDBusMessage::createMethodCall(
        _caller, _callback, "org.gnome.keyring.internal.Prompter.Callback", "PromptReady");
    ready << reply << QVariant::fromValue(QVariantMap()) << QString();
    QDBusConnection::sessionBus().asyncCall(ready);
  }

 private:
  QString _caller;
  QString _callback;
};

// A plugin of its own, on channels of its own; `close` takes the plugin away as closing the
// window does, while the application's end of the channels stays.
struct StoragePlugin {
  explicit StoragePlugin(const std::string& collection) {
    registrar->addPlugin(makeSecureStoragePlugin(*registrar, collection));
  }
  explicit StoragePlugin(std::shared_ptr<SecretBackend> store) {
    registrar->addPlugin(makeSecureStoragePlugin(*registrar, std::move(store)));
  }
  vantro::MethodReply call(const std::string& method, const json& arguments = nullptr) {
    return callMethod(router.appEnd(), kSecureStorageChannel, method, arguments);
  }
  void close() { registrar.reset(); }
  vantro::MessageRouter router;
  std::unique_ptr<vantro::PluginRegistrar> registrar =
      std::make_unique<vantro::PluginRegistrar>("secure_storage", router.platformEnd(), nullptr);
};

class SecureStorageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quorvane::testing::countLibraryCriticals();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    startFailure = prepare();
    if (startFailure.empty()) startFailure = startKeyring(true);
  }

  static void TearDownTestSuite() {
    stopKeyring();
    QDBusConnection::sessionBus().unregisterService(TestPrompter::kService);
    QDBusConnection::sessionBus().unregisterObject(TestPrompter::kPath);
    prompter.reset();
    home.reset();
  }

  // The home of the keyrings and the suite's prompter; empty, or why they could not be made.
  static std::string prepare() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "no session bus: run this suite inside dbus-run-session";
    home = std::make_unique<QTemporaryDir>();
    if (!home->isValid()) return "cannot create a temporary home";
    QDir(home->path()).mkpath("run");
    QFile::setPermissions(home->filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    prompter = std::make_unique<TestPrompter>();
    if (!bus.registerVirtualObject(TestPrompter::kPath, prompter.get()) ||
        !bus.registerService(TestPrompter::kService)) {
      return "cannot stand in for the desktop's prompter: " +
             bus.lastError().message().toStdString();
    }
    return {};
  }

  // Starts the daemon on the suite's home: with `unlocked`, it is given the password of the
  // login keyring (made on the first start, and the default keyring), else that keyring stays
  // locked. Empty when the daemon serves the secret service, else why it does not.
  static std::string startKeyring(bool unlocked) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home->path());
    environment.insert("XDG_DATA_HOME", home->filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home->filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home->filePath("run"));
    keyring = std::make_unique<QProcess>();
    keyring->setProcessEnvironment(environment);
    QStringList arguments{"--foreground", "--components=secrets"};
    if (unlocked) arguments << "--unlock";
    keyring->start("gnome-keyring-daemon", arguments);
    if (!keyring->waitForStarted(quorvane::testing::kWaitBoundMs)) {
      return "gnome-keyring-daemon could not be started: " + keyring->errorString().toStdString();
    }
    if (unlocked) keyring->write(kKeyringPassword);
    keyring->closeWriteChannel();
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const bool serving = waitUntil([&] {
      return keyring->state() != QProcess::Running || bus->isServiceRegistered(kSecretService);
    });
    if (keyring->state() != QProcess::Running) {
      return "gnome-keyring-daemon ended at start-up: " +
             keyring->readAllStandardError().toStdString();
    }
    if (!serving) return "gnome-keyring-daemon did not take the secret service name in time";
    keyringLocked = !unlocked;
    return {};
  }

  static void stopKeyring() {
    if (!keyring) return;
    keyring->terminate();
    if (!keyring->waitForFinished(quorvane::testing::kWaitBoundMs)) keyring->kill();
    keyring->waitForFinished(quorvane::testing::kWaitBoundMs);
    keyring.reset();
    // The next daemon takes the name only once this one has let it go.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    waitUntil([&] { return !bus->isServiceRegistered(kSecretService); });
  }

  static std::string restartKeyring(bool unlocked) {
    stopKeyring();
    return startKeyring(unlocked);
  }

  // Locks the default keyring of the running daemon.
  static std::string lockDefaultKeyring() {
    QDBusInterface service(kSecretService, "/org/freedesktop/secrets",
                           "org.freedesktop.Secret.Service", QDBusConnection::sessionBus());
    const QDBusReply<QDBusObjectPath> alias = service.call("ReadAlias", QString("default"));
    if (!alias.isValid() || alias.value().path() == "/") return "no default keyring";
    const QDBusMessage locked =
        service.call("Lock", QVariant::fromValue(QList<QDBusObjectPath>{alias.value()}));
    if (locked.type() == QDBusMessage::ErrorMessage) return locked.errorMessage().toStdString();
    keyringLocked = true;
    return {};
  }

  void SetUp() override {
    ASSERT_TRUE(startFailure.empty()) << startFailure;
    prompter->holdPasswordQuestions = false;
    // A test that locked the keyring leaves the next one an unlocked keyring again.
    if (keyringLocked || keyring->state() != QProcess::Running) {
      const std::string restarted = restartKeyring(true);
      ASSERT_TRUE(restarted.empty()) << restarted;
    }
    criticalsBefore = quorvane::testing::libraryCriticals();
    for (StoragePlugin* each : {&plugin, &other}) {
      vantro::MethodReply cleared = each->call("deleteAll");
      ASSERT_TRUE(cleared.isSuccess()) << cleared.code << ": " << cleared.message;
    }
  }

  void TearDown() override {
    EXPECT_EQ(quorvane::testing::libraryCriticals(), criticalsBefore)
        << "GLib, GIO or libsecret logged a critical";
  }

  vantro::MethodReply call(const std::string& method, const json& arguments = nullptr) {
    return plugin.call(method, arguments);
  }

  json read(StoragePlugin& on, const std::string& key) {
    vantro::MethodReply reply = on.call("read", {{"key", key}});
    EXPECT_TRUE(reply.isSuccess()) << reply.code << ": " << reply.message;
    return reply.value;
  }

  void write(StoragePlugin& on, const std::string& key, const std::string& value) {
    vantro::MethodReply reply = on.call("write", {{"key", key}, {"value", value}});
    EXPECT_TRUE(reply.isSuccess()) << reply.code << ": " << reply.message;
  }

  static inline std::unique_ptr<QTemporaryDir> home;
  static inline std::unique_ptr<QProcess> keyring;
  static inline std::unique_ptr<TestPrompter> prompter;
  static inline std::string startFailure;
  static inline bool keyringLocked = false;

  int criticalsBefore = 0;
  StoragePlugin plugin{"quorvel_test_a"};
  StoragePlugin other{"quorvel_test_b"};
};

TEST_F(SecureStorageTest, StoreReadOverwriteAndDelete) {
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json(nullptr));

  write(plugin, "qvel_collection:ec", "first value");
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json("first value"));

  write(plugin, "qvel_collection:ec", "second \xC3\xA9 value");
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json("second \xC3\xA9 value"));

  write(plugin, "qvel_collection:sk", "kept");
  ASSERT_TRUE(call("delete", {{"key", "qvel_collection:ec"}}).isSuccess());
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json(nullptr));
  EXPECT_EQ(read(plugin, "qvel_collection:sk"), json("kept"));

  // Deleting what is not there is no error.
  EXPECT_TRUE(call("delete", {{"key", "qvel_collection:ec"}}).isSuccess());
}

TEST_F(SecureStorageTest, DeleteAllClearsOneCollectionOnly) {
  write(plugin, "appClientId", "a-1");
  write(plugin, "qvel_collection:ec", "a-2");
  write(other, "appClientId", "b-1");
  EXPECT_EQ(read(plugin, "appClientId"), json("a-1"));
  EXPECT_EQ(read(other, "appClientId"), json("b-1"));

  ASSERT_TRUE(call("deleteAll").isSuccess());
  EXPECT_EQ(read(plugin, "appClientId"), json(nullptr));
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json(nullptr));
  EXPECT_EQ(read(other, "appClientId"), json("b-1"));
}

TEST_F(SecureStorageTest, CallsAreAnsweredInOrder) {
  std::vector<std::string> answers;
  vantro::MethodChannel channel(plugin.router.appEnd(), kSecureStorageChannel);
  auto record = [&](const char* name) {
    return [&answers, name](const vantro::MethodReply& reply) {
      answers.push_back(std::string(name) + "=" + reply.value.dump());
    };
  };
  channel.invokeMethod("write", {{"key", "k"}, {"value", "1"}}, record("write1"));
  channel.invokeMethod("read", {{"key", "k"}}, record("read1"));
  channel.invokeMethod("write", {{"key", "k"}, {"value", "2"}}, record("write2"));
  channel.invokeMethod("read", {{"key", "k"}}, record("read2"));
  channel.invokeMethod("delete", {{"key", "k"}}, record("delete"));
  channel.invokeMethod("read", {{"key", "k"}}, record("read3"));
  ASSERT_TRUE(waitUntil([&] { return answers.size() == 6; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"write1=null", "read1=\"1\"", "write2=null",
                                               "read2=\"2\"", "delete=null", "read3=null"}));
}

TEST_F(SecureStorageTest, BadArguments) {
  EXPECT_EQ(call("read").code, "bad_arguments");
  EXPECT_EQ(call("write", {{"key", "k"}}).code, "bad_arguments");
  EXPECT_EQ(call("delete", {{"key", 7}}).code, "bad_arguments");
  EXPECT_EQ(call("readAll").kind, vantro::MethodReply::Kind::notImplemented);
}

// The keyring cuts texts at NUL: "k\0a" and "k\0b" would both write "k", and a value would lose
// its tail while the call reported success.
TEST_F(SecureStorageTest, TextsWithNulAreRefusedAndStoreNothing) {
  const std::string keyA("nul\0a", 5);
  const std::string keyB("nul\0b", 5);
  const std::string value("head\0tail", 9);
  for (const json& arguments :
       {json{{"key", keyA}, {"value", "x"}}, json{{"key", keyB}, {"value", "y"}},
        json{{"key", "nul"}, {"value", value}}}) {
    EXPECT_EQ(call("write", arguments).code, "bad_arguments") << arguments.dump();
  }
  EXPECT_EQ(call("read", {{"key", keyA}}).code, "bad_arguments");
  EXPECT_EQ(call("delete", {{"key", keyB}}).code, "bad_arguments");
  EXPECT_EQ(read(plugin, "nul"), json(nullptr));
}

// A keyring daemon that was restarted while the application ran is reached anew: the store does
// not stay bound to the daemon that has gone.
TEST_F(SecureStorageTest, ARestartedKeyringIsReachedAgain) {
  write(plugin, "qvel_collection:ec", "kept over the restart");
  const std::string restarted = restartKeyring(true);
  ASSERT_TRUE(restarted.empty()) << restarted;
  EXPECT_EQ(read(plugin, "qvel_collection:ec"), json("kept over the restart"));
  write(plugin, "qvel_collection:sk", "written after it");
  EXPECT_EQ(read(plugin, "qvel_collection:sk"), json("written after it"));
}

// A refused unlock prompt leaves libsecret answering "nothing". Taken for "absent", that makes
// start-up write a new key over the stored one once the keyring is unlocked (the sealed queue,
// or the saved projects, would no longer open), or take a locked keyring for a first start. So
// a locked keyring, locked while the application runs or since its daemon started, answers no
// read with "absent", takes no write, and keeps every entry it holds.
TEST_F(SecureStorageTest, ALockedKeyringNeverSaysAbsentAndKeepsWhatItHolds) {
  const struct {
    const char* how;
    bool restart;
  } cases[] = {{"locked while running", false}, {"locked since its daemon restarted", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (keyringLocked) {
      ASSERT_TRUE(restartKeyring(true).empty());
    }
    write(plugin, "qvel_collection:app_events_key", "sealed-queue-key");
    ASSERT_EQ(read(plugin, "qvel_collection:never_stored"), json(nullptr));
    const std::string locked = c.restart ? restartKeyring(false) : lockDefaultKeyring();
    ASSERT_TRUE(locked.empty()) << "cannot lock the keyring: " << locked;

    const int asked = prompter->questionsAsked;
    const vantro::MethodReply kept = call("read", {{"key", "qvel_collection:app_events_key"}});
    EXPECT_EQ(kept.code, "secure_storage_error") << kept.value.dump();
    EXPECT_EQ(kept.message.find("sealed-queue-key"), std::string::npos);
    EXPECT_GT(prompter->questionsAsked, asked) << "the user was not asked to unlock";
    // What was never stored cannot be told from what the locked keyring holds.
    const vantro::MethodReply unknown = call("read", {{"key", "qvel_collection:never_stored"}});
    EXPECT_EQ(unknown.code, "secure_storage_error") << unknown.value.dump();
    EXPECT_EQ(call("write", {{"key", "qvel_collection:app_events_key"}, {"value", "new-key"}}).code,
              "secure_storage_error");

    // Unlocked again: everything as it was.
    ASSERT_TRUE(restartKeyring(true).empty());
    EXPECT_EQ(read(plugin, "qvel_collection:app_events_key"), json("sealed-queue-key"));
    EXPECT_EQ(read(plugin, "qvel_collection:never_stored"), json(nullptr));
  }
}

// Closing the window while the keyring's unlock prompt is open: the plugin goes at once and
// answers the call, but leaves the prompt to the user. Dismissing it from the application makes
// the keyring daemon abort (with it go the user's other secrets) and libsecret log criticals.
TEST_F(SecureStorageTest, ClosingDuringTheUnlockPromptLeavesTheKeyringRunning) {
  write(plugin, "qvel_collection:app_events_key", "sealed-queue-key");
  ASSERT_TRUE(lockDefaultKeyring().empty());
  prompter->holdPasswordQuestions = true;
  const int asked = prompter->questionsAsked;
  const int closed = prompter->promptsClosed;
  auto store = std::make_shared<SecretStore>("quorvel_test_a");
  StoragePlugin closing(store);
  std::optional<vantro::MethodReply> reply;
  vantro::MethodChannel(closing.router.appEnd(), kSecureStorageChannel)
      .invokeMethod("read", {{"key", "qvel_collection:app_events_key"}},
                    [&reply](const vantro::MethodReply& answer) { reply = answer; });
  ASSERT_TRUE(waitUntil([&] { return prompter->questionsAsked > asked; }));
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const QString daemon = bus->serviceOwner(kSecretService);

  closing.close();
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->code, "secure_storage_error");
  // Sent after whatever the closing sent the daemon, on the same connection: answered once the
  // daemon has handled that, by the same daemon only if it is still there (the bus starts
  // another in place of one that ended).
  const std::string probe = quorvane::testing::searchWithoutPrompt();
  EXPECT_TRUE(probe.empty()) << "the keyring daemon did not answer: " << probe;
  EXPECT_EQ(bus->serviceOwner(kSecretService), daemon) << "the keyring daemon ended";
  EXPECT_EQ(keyring->state(), QProcess::Running) << keyring->readAllStandardError().toStdString();

  // The user answers the prompt later; the daemon closes it and goes on serving, and the call
  // left to the keyring ends (its criticals, if any, are logged by then).
  prompter->answer("no");
  ASSERT_TRUE(waitUntil([&] { return prompter->promptsClosed > closed; }));
  EXPECT_TRUE(quorvane::testing::searchWithoutPrompt().empty());
  EXPECT_EQ(bus->serviceOwner(kSecretService), daemon);
  ASSERT_TRUE(waitUntil([&] { return store.use_count() == 1; }));
}

}  // namespace
}  // namespace quorvane
