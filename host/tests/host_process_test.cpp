// Runs the quorvel executable itself, laid out in a folder of its own with a test module as
// data/app.so, and checks what the process reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_support.h"

namespace quorvane {
namespace {

struct ProcessCase {
  const char* name;
  const char* module;  // copied to data/app.so; null: no module at all
  QStringList arguments;
  int exitCode;
  QStringList reportedArguments;  // the module's "arg:" lines
};

void PrintTo(const ProcessCase& c, std::ostream* os) {
  *os << c.name;
}

class HostProcessTest : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(HostProcessTest, ExitCodeAndEntryArguments) {
  const ProcessCase& c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString executable = folder.filePath("quorvel");
  ASSERT_TRUE(QFile::copy(QV_QUORVEL_EXECUTABLE, executable));
  ASSERT_TRUE(QDir(folder.path()).mkpath("data/vantro_assets"));
  if (c.module != nullptr) {
    ASSERT_TRUE(QFile::copy(c.module, folder.filePath("data/app.so")));
  }

  // A home and a runtime folder of its own: the one copy per user's data is this start's, so a
  // copy of the user's own or of another test running at the same time is not found running.
  ASSERT_TRUE(QDir(folder.path()).mkpath("run"));
  ASSERT_TRUE(QDir(folder.path()).mkpath("home"));
  QFile::setPermissions(folder.filePath("run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", folder.filePath("run"));
  environment.insert("HOME", folder.filePath("home"));
  environment.remove("XDG_DATA_HOME");

  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QDir::tempPath());  // the data folder is found beside the program
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(executable, c.arguments);
  ASSERT_TRUE(process.waitForStarted(quorvane::testing::kWaitBoundMs));
  ASSERT_TRUE(process.waitForFinished(quorvane::testing::kWaitBoundMs))
      << "quorvel did not end: " << process.readAllStandardError().toStdString();

  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  QStringList reported;
  for (const QString& line : output.split('\n')) {
    if (line.startsWith("arg:")) reported.append(line.mid(4));
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), c.exitCode) << process.readAllStandardError().toStdString();
  EXPECT_EQ(reported, c.reportedArguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostProcessTest,
    ::testing::Values(
        ProcessCase{"MissingModule", nullptr, {}, 1, {}},
        ProcessCase{"ModuleWithoutEntry", QV_TEST_ENTRYLESS_MODULE, {}, 1, {}},
        ProcessCase{"ClosedAfterShowing", QV_TEST_CLOSING_MODULE, {}, 0, {}},
        ProcessCase{"ArgumentsReachTheModule", QV_TEST_CLOSING_MODULE, {"a", "b"}, 0, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
