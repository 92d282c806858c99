// Two starts of the quorvel executable by one user (one runtime folder): the second brings the
// first one's window forward and ends with 0 before the application module is loaded, so it
// touches none of the user's data; once the first has ended, closed or killed, a start runs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_support.h"

namespace quorvane {
namespace {

// A copy of the executable with `module` as its data/app.so, and a runtime folder for the
// starts of one user.
class TwoStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("data/vantro_assets"));
    ASSERT_TRUE(QFile::copy(QV_QUORVEL_EXECUTABLE, folder.filePath("quorvel")));
    ASSERT_TRUE(QDir(folder.path()).mkpath("run"));
    QFile::setPermissions(folder.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void useModule(const char* module) {
    QFile::remove(folder.filePath("data/app.so"));
    ASSERT_TRUE(QFile::copy(module, folder.filePath("data/app.so")));
  }

  void start(QProcess& process) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("run"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::tempPath());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(folder.filePath("quorvel"), {});
    ASSERT_TRUE(process.waitForStarted(testing::kWaitBoundMs));
  }

  // Reads the process's output until it holds `line`; everything read so far.
  static QString readUntil(QProcess& process, QString& output, const QString& line) {
    while (!output.split('\n').contains(line) && process.waitForReadyRead(testing::kWaitBoundMs)) {
      output += QString::fromUtf8(process.readAllStandardOutput());
    }
    return output;
  }

  static void end(QProcess& process) {
    process.kill();
    process.waitForFinished(testing::kWaitBoundMs);
  }

  QTemporaryDir folder;
};

TEST_F(TwoStarts, TheSecondBringsTheFirstForwardAndEndsWithoutTheModule) {
  useModule(QV_TEST_MINIMISING_MODULE);
  QProcess first;
  start(first);
  QString firstOutput;
  ASSERT_TRUE(readUntil(first, firstOutput, "minimised").split('\n').contains("minimised"))
      << first.readAllStandardError().toStdString();

  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(testing::kWaitBoundMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), "") << "the module was loaded";
  EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                  .contains("quorvel is already open: its window is brought to the front."));

  EXPECT_TRUE(
      readUntil(first, firstOutput, "brought forward").split('\n').contains("brought forward"))
      << firstOutput.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  end(first);
}

// The lock goes with the process that held it, however it ended.
TEST_F(TwoStarts, AStartAfterTheFirstEndedRuns) {
  struct Ending {
    const char* what;
    const char* module;
    bool kill;  // killed once it showed its window; else the module closes it
  };
  const Ending endings[] = {
      {"closed", QV_TEST_CLOSING_MODULE, false},
      {"killed", QV_TEST_MINIMISING_MODULE, true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    useModule(ending.module);
    QProcess first;
    start(first);
    if (ending.kill) {
      QString output;
      ASSERT_TRUE(readUntil(first, output, "minimised").split('\n').contains("minimised"));
      first.kill();
    }
    ASSERT_TRUE(first.waitForFinished(testing::kWaitBoundMs));

    useModule(QV_TEST_MINIMISING_MODULE);
    QProcess next;
    start(next);
    QString output;
    EXPECT_TRUE(readUntil(next, output, "minimised").split('\n').contains("entered"))
        << next.readAllStandardError().toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);
    end(next);
  }
}

}  // namespace
}  // namespace quorvane
