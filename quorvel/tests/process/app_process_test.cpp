// Starts the real quorvel executable on a virtual display with a private keyring and checks
// that its first frame shows the landing or sign-in page and that closing it, then or while it
// still starts, ends the process soon with 0, whatever the network does.
// Run by CTest inside xvfb-run and dbus-run-session; each start has a session bus of its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "service_emulator/testing/emulator_process.h"

namespace {

constexpr int kBoundMs = 120000;
// Far beyond a clean exit, far below the 30 s that a wait for the UI thread lasted and the 29 s
// of one analytics post's timeout.
constexpr int kExitBoundMs = 10000;

// The executable in a temporary home with the given variables, on the virtual display.
void startApp(QProcess& process, const QTemporaryDir& home,
              const std::vector<std::pair<QString, QString>>& variables) {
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
  process.start("dbus-run-session", {"--", "bash", "-c",
                                     "printf quorvel-test | gnome-keyring-daemon --unlock "
                                     "--components=secrets --daemonize >/dev/null && exec \"$0\"",
                                     QV_QUORVEL_EXECUTABLE});
}

// Waits for `marker` on stdout (the window closes right after it), then for the exit; gives
// everything the process printed on stdout.
QString expectExitSoonAfter(QProcess& process, const QString& marker) {
  QString output;
  while (!output.contains(marker) && process.waitForReadyRead(kBoundMs)) {
    output += QString::fromUtf8(process.readAllStandardOutput());
  }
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

// With the platform's accessibility bridge on, as when a screen reader runs, the bridge reads
// every object Qt reports while the window starts, shows and closes; the close must still end
// the process with 0 and no sanitizer report.
TEST(AppProcessTest, ClosingWithAnAccessibilityBridgeOnEndsWithZero) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess process;
  startApp(process, home,
           {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
            {"QV_FIRST_FRAME_FILE", home.filePath("first_frame.png")},
            {"QV_CLOSE_AFTER_FIRST_FRAME", "1"}});
  ASSERT_TRUE(process.waitForStarted(kBoundMs));
  const QString output = expectExitSoonAfter(process, "first-frame");
  EXPECT_TRUE(output.contains("first-frame saved")) << output.toStdString();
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
