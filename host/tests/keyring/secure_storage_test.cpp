// The secure-storage plugin against a real secret service: the test is started inside a
// session bus of its own (dbus-run-session), and the suite starts a keyring daemon on it
// whose keyrings live in a temporary home.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QTemporaryDir>

#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using nlohmann::json;
using quorvane::testing::callMethod;
using quorvane::testing::waitUntil;

const char* const kSecretService = "org.freedesktop.secrets";

class SecureStorageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startFailure = startKeyring(); }

  static void TearDownTestSuite() {
    if (keyring) {
      keyring->terminate();
      if (!keyring->waitForFinished(quorvane::testing::kWaitBoundMs)) keyring->kill();
      keyring->waitForFinished(quorvane::testing::kWaitBoundMs);
      keyring.reset();
    }
    home.reset();
  }

  // Empty when the daemon serves the secret service, else why it does not.
  static std::string startKeyring() {
    if (!QDBusConnection::sessionBus().isConnected()) {
      return "no session bus: run this suite inside dbus-run-session";
    }
    home = std::make_unique<QTemporaryDir>();
    if (!home->isValid()) return "cannot create a temporary home";
    QDir(home->path()).mkpath("run");
    QFile::setPermissions(home->filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home->path());
    environment.insert("XDG_DATA_HOME", home->filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home->filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", home->filePath("run"));
    keyring = std::make_unique<QProcess>();
    keyring->setProcessEnvironment(environment);
    keyring->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring->waitForStarted(quorvane::testing::kWaitBoundMs)) {
      return "gnome-keyring-daemon could not be started: " + keyring->errorString().toStdString();
    }
    // The password of the new login keyring, which becomes the default keyring.
    keyring->write("quorvel-test");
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
    return {};
  }

  void SetUp() override {
    ASSERT_TRUE(startFailure.empty()) << startFailure;
    registrar.addPlugin(makeSecureStoragePlugin(registrar, "quorvel_test_a"));
    other.addPlugin(makeSecureStoragePlugin(other, "quorvel_test_b"));
    for (vantro::MessageRouter* each : {&router, &otherRouter}) {
      vantro::MethodReply cleared = callMethod(each->appEnd(), kSecureStorageChannel, "deleteAll");
      ASSERT_TRUE(cleared.isSuccess()) << cleared.code << ": " << cleared.message;
    }
  }

  vantro::MethodReply call(const std::string& method, const json& arguments = nullptr) {
    return callMethod(router.appEnd(), kSecureStorageChannel, method, arguments);
  }

  json read(vantro::MessageRouter& on, const std::string& key) {
    vantro::MethodReply reply =
        callMethod(on.appEnd(), kSecureStorageChannel, "read", {{"key", key}});
    EXPECT_TRUE(reply.isSuccess()) << reply.code << ": " << reply.message;
    return reply.value;
  }

  void write(vantro::MessageRouter& on, const std::string& key, const std::string& value) {
    vantro::MethodReply reply =
        callMethod(on.appEnd(), kSecureStorageChannel, "write", {{"key", key}, {"value", value}});
    EXPECT_TRUE(reply.isSuccess()) << reply.code << ": " << reply.message;
  }

  // Locks the default keyring. Its unlock prompt cannot be shown (no display for the prompter),
  // so every prompt ends refused, as when the user dismisses it.
  static std::string lockDefaultKeyring() {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface daemon("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          bus);
    const QMap<QString, QString> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const QDBusMessage updated =
        daemon.call("UpdateActivationEnvironment", QVariant::fromValue(noDisplay));
    if (updated.type() == QDBusMessage::ErrorMessage) return updated.errorMessage().toStdString();
    QDBusInterface service(kSecretService, "/org/freedesktop/secrets",
                           "org.freedesktop.Secret.Service", bus);
    const QDBusReply<QDBusObjectPath> alias = service.call("ReadAlias", QString("default"));
    if (!alias.isValid() || alias.value().path() == "/") return "no default keyring";
    const QDBusMessage locked =
        service.call("Lock", QVariant::fromValue(QList<QDBusObjectPath>{alias.value()}));
    if (locked.type() == QDBusMessage::ErrorMessage) return locked.errorMessage().toStdString();
    return {};
  }

  static inline std::unique_ptr<QTemporaryDir> home;
  static inline std::unique_ptr<QProcess> keyring;
  static inline std::string startFailure;

  vantro::MessageRouter router;
  vantro::PluginRegistrar registrar{"secure_storage", router.platformEnd(), nullptr};
  vantro::MessageRouter otherRouter;
  vantro::PluginRegistrar other{"secure_storage", otherRouter.platformEnd(), nullptr};
};

TEST_F(SecureStorageTest, StoreReadOverwriteAndDelete) {
  EXPECT_EQ(read(router, "qvel_collection:ec"), json(nullptr));

  write(router, "qvel_collection:ec", "first value");
  EXPECT_EQ(read(router, "qvel_collection:ec"), json("first value"));

  write(router, "qvel_collection:ec", "second \xC3\xA9 value");
  EXPECT_EQ(read(router, "qvel_collection:ec"), json("second \xC3\xA9 value"));

  write(router, "qvel_collection:sk", "kept");
  ASSERT_TRUE(call("delete", {{"key", "qvel_collection:ec"}}).isSuccess());
  EXPECT_EQ(read(router, "qvel_collection:ec"), json(nullptr));
  EXPECT_EQ(read(router, "qvel_collection:sk"), json("kept"));

  // Deleting what is not there is no error.
  EXPECT_TRUE(call("delete", {{"key", "qvel_collection:ec"}}).isSuccess());
}

TEST_F(SecureStorageTest, DeleteAllClearsOneCollectionOnly) {
  write(router, "appClientId", "a-1");
  write(router, "qvel_collection:ec", "a-2");
  write(otherRouter, "appClientId", "b-1");
  EXPECT_EQ(read(router, "appClientId"), json("a-1"));
  EXPECT_EQ(read(otherRouter, "appClientId"), json("b-1"));

  ASSERT_TRUE(call("deleteAll").isSuccess());
  EXPECT_EQ(read(router, "appClientId"), json(nullptr));
  EXPECT_EQ(read(router, "qvel_collection:ec"), json(nullptr));
  EXPECT_EQ(read(otherRouter, "appClientId"), json("b-1"));
}

TEST_F(SecureStorageTest, CallsAreAnsweredInOrder) {
  std::vector<std::string> answers;
  vantro::MethodChannel channel(router.appEnd(), kSecureStorageChannel);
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
  EXPECT_EQ(read(router, "nul"), json(nullptr));
}

// A refused unlock prompt leaves libsecret answering "nothing"; read as "absent", that would make
// start-up write a new key over the stored one, or take a locked keyring for a first start.
// It locks the keyring for good (nothing can answer its unlock prompt), so it stays the last.
TEST_F(SecureStorageTest, AnEntryTheLockedKeyringKeepsIsAFailureNotAbsent) {
  write(router, "qvel_collection:app_events_key", "sealed-queue-key");
  const std::string lockFailure = lockDefaultKeyring();
  ASSERT_TRUE(lockFailure.empty()) << "cannot lock the keyring: " << lockFailure;

  const vantro::MethodReply kept = call("read", {{"key", "qvel_collection:app_events_key"}});
  EXPECT_EQ(kept.code, "secure_storage_error") << kept.value.dump();
  EXPECT_EQ(kept.message.find("sealed-queue-key"), std::string::npos);
  // What was never stored is absent, locked or not.
  const vantro::MethodReply absent = call("read", {{"key", "qvel_collection:never_stored"}});
  EXPECT_TRUE(absent.isSuccess()) << absent.code << ": " << absent.message;
  EXPECT_EQ(absent.value, json(nullptr));
  EXPECT_EQ(call("write", {{"key", "qvel_collection:ec"}, {"value", "x"}}).code,
            "secure_storage_error");
}

}  // namespace
}  // namespace quorvane
