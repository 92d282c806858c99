// Two starts of the quorvel executable by one user (one home, whatever the runtime folder): the
// second brings the first one's window forward and ends with 0 before the application module is
// loaded, so it touches none of the user's data; once the first has ended, closed or killed, a
// start runs, also when its process id now belongs to another program named quorvel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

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

  // Starts the executable for the user whose home is in the test's folder; `runtime` is the
  // runtime folder a launcher, su or ssh gives it (none: unset).
  void start(QProcess& process, std::optional<QString> runtime = QString("run")) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", folder.filePath("home"));
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_RUNTIME_DIR");
    if (runtime) {
      QDir(folder.path()).mkpath(*runtime);
      environment.insert("XDG_RUNTIME_DIR", folder.filePath(*runtime));
    }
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

TEST_F(TwoStarts, OneCopyPerHomeWhateverTheRuntimeFolder) {
  useModule(QV_TEST_MINIMISING_MODULE);
  QProcess first;
  start(first);
  QString firstOutput;
  ASSERT_TRUE(readUntil(first, firstOutput, "minimised").split('\n').contains("minimised"));
  const std::optional<QString> runtimes[] = {QString("another-run"), std::nullopt};
  for (const auto& runtime : runtimes) {
    SCOPED_TRACE(runtime ? runtime->toStdString() : "no runtime folder");
    QProcess second;
    start(second, runtime);
    ASSERT_TRUE(second.waitForFinished(testing::kWaitBoundMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), "") << "the module was loaded";
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .contains("quorvel is already open: its window is brought to the front."));
  }
  end(first);
}

// A lock left by a copy that was killed names its process id; that id may now belong to another
// program of the same name. It is no running copy.
TEST_F(TwoStarts, ALockNamingAnotherProgramOfTheSameNameIsNoRunningCopy) {
  QDir(folder.path()).mkpath("other");
  ASSERT_TRUE(QFile::copy("/bin/sleep", folder.filePath("other/quorvel")));
  QProcess impostor;
  impostor.start(folder.filePath("other/quorvel"), {"600"});
  ASSERT_TRUE(impostor.waitForStarted(testing::kWaitBoundMs));
  // The lock as a killed copy left it, in each place a copy has kept it.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const QByteArray lock =
      QByteArray::number(impostor.processId()) + "\nquorvel\n" + QByteArray(host) + "\n";
  for (const char* place : {"home/.local/share/quorvel", "run"}) {
    QDir(folder.path()).mkpath(place);
    QFile file(folder.filePath(QString(place) + "/quorvel.lock"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lock);
  }
  useModule(QV_TEST_MINIMISING_MODULE);
  QProcess next;
  start(next);
  QString output;
  EXPECT_TRUE(readUntil(next, output, "minimised").split('\n').contains("entered"))
      << next.readAllStandardError().toStdString();
  EXPECT_EQ(next.state(), QProcess::Running);
  end(next);
  impostor.kill();
  impostor.waitForFinished(testing::kWaitBoundMs);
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
