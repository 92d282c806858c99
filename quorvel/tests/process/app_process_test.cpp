// Starts the real quorvel executable on a virtual display with a private keyring and checks
// that its first frame shows the landing or sign-in page and that closing it, then or while it
// still starts, ends the process soon with 0, whatever the network does, and whatever a screen
// reader asks.
// Run by CTest inside xvfb-run and dbus-run-session; each start has a session bus of its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <deque>
#include <utility>
#include <vector>

#include "service_emulator/testing/emulator_process.h"

namespace {

constexpr int kBoundMs = 120000;
// Far beyond a clean exit, far below the 30 s that a wait for the UI thread lasted and the 29 s
// of one analytics post's timeout.
constexpr int kExitBoundMs = 10000;

// Whether the start's session bus offers the accessibility bus, as a desktop with a screen reader
// does; its address is then printed as the line "a11y-bus ADDRESS" before the executable starts.
enum class AccessibilityBus { absent, started };

// The executable in a temporary home with the given variables, on the virtual display.
void startApp(QProcess& process, const QTemporaryDir& home,
              const std::vector<std::pair<QString, QString>>& variables,
              AccessibilityBus accessibility = AccessibilityBus::absent) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
  // The keyring's sockets stay in this home, apart from other starts'.
  QDir(home.path()).mkpath("run");
  QFile::setPermissions(home.filePath("run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  for (const auto& [name, value] : variables) environment.insert(name, value);
  environment.remove("QT_QPA_PLATFORM");  // the virtual display, not offscreen
  // Channel calls still waiting when the window closes keep their frames to the end.
  environment.insert("ASAN_OPTIONS", "detect_leaks=0");
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // A session bus of its own for each start, and on it a keyring daemon whose keyrings live in
  // this home: no start meets another's keyring, whose home may be gone.
  const QString accessibilityBus =
      accessibility == AccessibilityBus::started
          ? QStringLiteral(
                "printf 'a11y-bus %s\\n' \"$(dbus-send --session --print-reply=literal "
                "--dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')\" "
                "&& ")
          : QString();
  process.start("dbus-run-session", {"--", "bash", "-c",
                                     "printf quorvel-test | gnome-keyring-daemon --unlock "
                                     "--components=secrets --daemonize >/dev/null && " +
                                         accessibilityBus + "exec \"$0\"",
                                     QV_QUORVEL_EXECUTABLE});
}

// Reads stdout until `marker` has come (or the process ended); gives what was read.
QString readUntil(QProcess& process, const QString& marker) {
  QString output;
  while (!output.contains(marker) && process.waitForReadyRead(kBoundMs)) {
    output += QString::fromUtf8(process.readAllStandardOutput());
  }
  return output;
}

// Waits for `marker` on stdout (the window closes right after it), then for the exit; gives
// everything the process printed on stdout.
QString expectExitSoonAfter(QProcess& process, const QString& marker) {
  QString output = readUntil(process, marker);
  EXPECT_TRUE(output.contains(marker)) << process.readAllStandardError().toStdString();
  const bool ended = process.waitForFinished(kExitBoundMs);
  if (!ended) process.kill();
  EXPECT_TRUE(ended) << "still running after the window closed";
  process.waitForFinished(kBoundMs);
  output += QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return output;
}

// Its background work at that moment reads the secure store through the window's thread: the
// close must not wait for it.
TEST(AppProcessTest, FirstFrameShowsTheApplicationAndClosingEndsWithZero) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString frame = home.filePath("first_frame.png");
  QProcess process;
  startApp(process, home, {{"QV_FIRST_FRAME_FILE", frame}, {"QV_CLOSE_AFTER_FIRST_FRAME", "1"}});
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  const QString output = expectExitSoonAfter(process, "first-frame");
  EXPECT_TRUE(output.contains("first-frame saved")) << output.toStdString();

  const QImage image(frame);
  ASSERT_FALSE(image.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 2) << "the first frame is blank";
}

// Closed while the start-up still runs: it must neither use the window's channels after they
// have gone nor keep the process alive.
TEST(AppProcessTest, ClosingWhileStartingEndsTheProcess) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess process;
  startApp(process, home, {{"QV_CLOSE_AT_FIRST_PAINT", "1"}});
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  expectExitSoonAfter(process, "closing");
}

// The analytics collector accepts the posts of the first frame (the launch, the landing page's
// view) and never answers: closing must not wait for them.
TEST(AppProcessTest, ClosingDoesNotWaitForAStalledAnalyticsCollector) {
  qv_testing::EmulatorProcess emulator;
  emulator.setFaults({{"slowMs", 600000}, {"pathContains", "analytics"}});
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess process;
  startApp(process, home,
           {{"QV_SERVICE_BASE_URL", QString::fromStdString(emulator.baseUrl())},
            {"QV_FIRST_FRAME_FILE", home.filePath("first_frame.png")},
            {"QV_CLOSE_AFTER_FIRST_FRAME", "1"}});
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  const QString output = expectExitSoonAfter(process, "first-frame");
  EXPECT_TRUE(output.contains("first-frame saved landing_page")) << output.toStdString();
}

// An object of the application as a screen reader names it on the accessibility bus.
struct Accessible {
  QString service;
  QString path;
};

constexpr int kCallMs = 20000;
const char* const kNullPath = "/org/a11y/atspi/null";

// An object reference, "(so)", read from `argument`.
Accessible readReference(const QDBusArgument& argument) {
  Accessible object;
  QDBusObjectPath path;
  argument.beginStructure();
  argument >> object.service >> path;
  argument.endStructure();
  object.path = path.path();
  return object;
}

QDBusMessage callAccessible(QDBusConnection& bus, const Accessible& object, const char* method,
                            const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(object.service, object.path,
                                                     "org.a11y.atspi.Accessible", method);
  call.setArguments(arguments);
  return bus.call(call, QDBus::Block, kCallMs);
}

// The object's children as GetChildren lists them; fails the test when the call does.
std::vector<Accessible> childrenOf(QDBusConnection& bus, const Accessible& object) {
  const QDBusMessage reply = callAccessible(bus, object, "GetChildren");
  std::vector<Accessible> children;
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
      << object.path.toStdString() << ": " << reply.errorMessage().toStdString();
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) children.push_back(readReference(list));
  list.endArray();
  return children;
}

// The application's root, once its bridge has embedded it in the desktop the registry keeps
// (the bridge does so after it has reached the bus); empty when it never does.
Accessible applicationOnTheBus(QDBusConnection& bus) {
  const Accessible desktop{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kBoundMs) {
    for (const Accessible& application : childrenOf(bus, desktop)) {
      if (!application.service.isEmpty() && application.path != kNullPath) return application;
    }
    QThread::msleep(50);
  }
  return {};
}

// Walks the application's tree from its root as a screen reader does, and asks every object for
// the children at its count, one past it and far past it, as a reader does whose count is stale.
// Gives how many objects were read.
int askEveryObjectPastItsChildren(QDBusConnection& bus, const Accessible& root) {
  std::deque<Accessible> open{root};
  int read = 0;
  // Far above the landing page's tree.
  while (!open.empty() && read < 5000) {
    const Accessible object = open.front();
    open.pop_front();
    ++read;
    const std::vector<Accessible> children = childrenOf(bus, object);
    const int count = static_cast<int>(children.size());
    for (const int past : {0, 1, 16}) {
      const QDBusMessage reply = callAccessible(bus, object, "GetChildAtIndex", {count + past});
      if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << object.path.toStdString() << " asked for child " << count + past << " of "
                      << count << ": " << reply.errorMessage().toStdString();
        return read;
      }
      const Accessible stale = readReference(reply.arguments().at(0).value<QDBusArgument>());
      EXPECT_EQ(stale.path, kNullPath) << object.path.toStdString() << " child " << count + past;
    }
    for (const Accessible& child : children) {
      if (child.service == root.service && child.path != kNullPath) open.push_back(child);
    }
  }
  return read;
}

// With the platform's accessibility bridge on, as when a screen reader runs, the bridge reads
// every object Qt reports while the window starts, shows and closes, and a reader asks every
// object for children past the count it read (a scroll bar may have hidden since): the window
// stays, and the close still ends the process with 0 and no sanitizer report.
TEST(AppProcessTest, ClosingWithAnAccessibilityBridgeOnEndsWithZero) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess process;
  startApp(process, home,
           {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
            {"QV_FIRST_FRAME_FILE", home.filePath("first_frame.png")},
            {"QV_CLOSE_AFTER_FIRST_FRAME", "stdin"}},
           AccessibilityBus::started);
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  QString output = readUntil(process, "first-frame");
  ASSERT_TRUE(output.contains("first-frame saved")) << output.toStdString();
  const QString address = output.section("a11y-bus ", 1).section('\n', 0, 0).trimmed();
  ASSERT_FALSE(address.isEmpty()) << output.toStdString();
  {
    QDBusConnection bus = QDBusConnection::connectToBus(address, "screen_reader");
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    const Accessible application = applicationOnTheBus(bus);
    EXPECT_FALSE(application.service.isEmpty()) << "the application never reached the bus";
    if (!application.service.isEmpty()) {
      EXPECT_GT(askEveryObjectPastItsChildren(bus, application), 10);
    }
  }
  QDBusConnection::disconnectFromBus("screen_reader");
  // Standard input ends: the window closes.
  process.closeWriteChannel();
  output += expectExitSoonAfter(process, "");
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  for (const char* report : {"runtime error", "AddressSanitizer", "UndefinedBehaviorSanitizer"}) {
    EXPECT_FALSE(errors.contains(QLatin1String(report))) << errors.toStdString();
  }
}

// The usage-event queue's file cannot be opened (a folder stands in its place, so sealing it
// fails with an I/O error): the application starts without the queue, on the landing page.
TEST(AppProcessTest, AUsageEventQueueThatCannotBeOpenedDoesNotStopStartUp) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  ASSERT_TRUE(QDir(home.path()).mkpath("Documents/app_events.qvbox/kept"));
  QProcess process;
  startApp(process, home,
           {{"QV_FIRST_FRAME_FILE", home.filePath("first_frame.png")},
            {"QV_CLOSE_AFTER_FIRST_FRAME", "1"}});
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  const QString output = expectExitSoonAfter(process, "first-frame");
  EXPECT_TRUE(output.contains("first-frame saved landing_page")) << output.toStdString();
  EXPECT_TRUE(QDir(home.filePath("Documents/app_events.qvbox/kept")).exists());
}

}  // namespace
