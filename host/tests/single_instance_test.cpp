// Two starts of the quorvel executable by one user (one home, whatever the runtime folder): the
// second brings the first one's window forward and ends with 0 before the application module is
// loaded, so it touches none of the user's data; once the first has ended, closed or killed, a
// start runs, also when its process id now belongs to another program named quorvel.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "quorvel_host/single_instance.h"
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

  // Starts the executable for the user whose home is `home` in the test's folder; `runtime` is
  // the runtime folder a launcher, su or ssh gives it (none: unset).
  void start(QProcess& process, std::optional<QString> runtime = QString("run")) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", folder.filePath(home));
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_RUNTIME_DIR");
    if (runtime) {
      QDir(folder.path()).mkpath(*runtime);
      environment.insert("XDG_RUNTIME_DIR", folder.filePath(*runtime));
    }
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::tempPath());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (readOnlyMeansReadOnly) {
      // Run as root, the program would write into a read-only folder all the same.
      process.setChildProcessModifier([] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); });
    }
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
  QString home = "home";
  bool readOnlyMeansReadOnly = false;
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

// However the user's data folder looks, one copy runs and a second start reaches it: the lock file
// made a link (to another file, to nowhere, or a second name of another file), a ~/.local that
// cannot be written, a home so deep that a socket path in it would pass the system's limit.
TEST_F(TwoStarts, OneCopyAndAHandOverWhateverTheDataFolder) {
  const QString data = ".local/share/quorvel";
  const QString lock = data + "/quorvel.lock";
  struct Arrangement {
    const char* what;
    QString home;
    bool readOnly;  // no copy may write a lock into the folders it makes read-only
    std::function<void(QDir& home, const QString& precious)> arrange;
  };
  auto linkLock = [&](QDir& at, const QString& target) {
    ASSERT_TRUE(at.mkpath(data));
    ASSERT_TRUE(QFile::link(target, at.filePath(lock)));
  };
  const QString deep = QString("home-%1/%2").arg(QString(100, 'h'), QString(40, 'd'));
  const Arrangement arrangements[] = {
      {"the lock file links to another file", "home-linked", false, linkLock},
      {"the lock file links to nowhere", "home-dangling", false,
       [&](QDir& at, const QString&) { linkLock(at, folder.filePath("nowhere")); }},
      {"the lock file is a second name of another file", "home-hard", false,
       [&](QDir& at, const QString& precious) {
         ASSERT_TRUE(at.mkpath(data));
         ASSERT_EQ(::link(precious.toUtf8().constData(), at.filePath(lock).toUtf8().constData()),
                   0);
       }},
      {"~/.local cannot be written", "home-local-read-only", true,
       [](QDir& at, const QString&) {
         ASSERT_TRUE(at.mkpath(".local"));
         ASSERT_TRUE(QFile::setPermissions(at.filePath(".local"),
                                           QFileDevice::ReadOwner | QFileDevice::ExeOwner));
       }},
      {"the data folder and its lock cannot be written", "home-data-read-only", true,
       [&](QDir& at, const QString&) {
         ASSERT_TRUE(at.mkpath(data));
         QFile file(at.filePath(lock));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.close();
         ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
         ASSERT_TRUE(QFile::setPermissions(at.filePath(data),
                                           QFileDevice::ReadOwner | QFileDevice::ExeOwner));
       }},
      {"the home's path is longer than a socket path may be", deep, false,
       [&](QDir& at, const QString&) {
         ASSERT_GT(at.filePath(data + "/quorvel.socket").toUtf8().size(), 108);
       }},
  };
  useModule(QV_TEST_MINIMISING_MODULE);
  const QString precious = folder.filePath("precious");
  for (const Arrangement& arrangement : arrangements) {
    SCOPED_TRACE(arrangement.what);
    {
      QFile file(precious);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write("the user's own file\n");
    }
    home = arrangement.home;
    readOnlyMeansReadOnly = arrangement.readOnly;
    QDir at(folder.filePath(home));
    ASSERT_TRUE(at.mkpath("."));
    arrangement.arrange(at, precious);

    QProcess first;
    start(first);
    QString firstOutput;
    ASSERT_TRUE(readUntil(first, firstOutput, "minimised").split('\n').contains("minimised"))
        << first.readAllStandardError().toStdString();
    QProcess second;
    start(second);
    EXPECT_TRUE(second.waitForFinished(testing::kWaitBoundMs)) << "a second copy runs";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), "") << "the module was loaded";
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .contains("quorvel is already open: its window is brought to the front."));
    EXPECT_TRUE(
        readUntil(first, firstOutput, "brought forward").split('\n').contains("brought forward"))
        << firstOutput.toStdString();
    end(second);
    end(first);

    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own file\n");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("nowhere")));
    if (arrangement.readOnly) {
      EXPECT_EQ(QFileInfo(at.filePath(lock)).size(), 0) << "the read-only folder was written";
      QFile::setPermissions(at.filePath(".local"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
      QFile::setPermissions(at.filePath(data), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }
  }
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

// A start while the first copy is ending (its window gone, its process not yet) is neither sent
// away silently as though a window had come forward nor left waiting: it says so at once.
TEST_F(TwoStarts, AStartWhileTheFirstIsClosingSaysSo) {
  useModule(QV_TEST_LINGERING_MODULE);
  const QString release = folder.filePath("release");
  qputenv("QV_TEST_RELEASE_FILE", release.toUtf8());
  QProcess first;
  start(first);
  QString firstOutput;
  ASSERT_TRUE(readUntil(first, firstOutput, "gone").split('\n').contains("gone"))
      << first.readAllStandardError().toStdString();

  useModule(QV_TEST_MINIMISING_MODULE);
  QProcess second;
  start(second);
  QString told;
  second.setReadChannel(QProcess::StandardError);
  while (!told.contains('\n') && second.waitForReadyRead(testing::kWaitBoundMs)) {
    told += QString::fromUtf8(second.readAllStandardError());
  }
  EXPECT_TRUE(told.contains("quorvel is still closing its window.")) << told.toStdString();
  EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), "") << "the module was loaded";
  // Its message stands in a window until the user closes it.
  EXPECT_EQ(second.state(), QProcess::Running);
  end(second);

  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(first.waitForFinished(testing::kWaitBoundMs));
  EXPECT_EQ(first.exitCode(), 0);
  qunsetenv("QV_TEST_RELEASE_FILE");
}

// The socket's name follows the data folder, not the spelling of its path: a home reached
// through a link, and a data folder not made yet, name the same copy.
TEST(HandOverSocketName, OneNamePerDataFolderWhateverThePath) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QDir root(scratch.path());
  ASSERT_TRUE(root.mkpath("real/home/.local/share/quorvel"));
  ASSERT_TRUE(QFile::link(root.filePath("real/home"), root.filePath("linked-home")));
  const std::string name = handOverSocketName(root.filePath("real/home/.local/share/quorvel"));
  EXPECT_EQ(handOverSocketName(root.filePath("linked-home/.local/share/quorvel")), name);
  EXPECT_EQ(handOverSocketName(root.filePath("linked-home/.local/share/../share/quorvel")), name);
  EXPECT_NE(handOverSocketName(root.filePath("real/home/.local/share/other")), name);
  // Not made yet (a ~/.local that cannot be written), reached directly and through the link.
  EXPECT_EQ(handOverSocketName(root.filePath("linked-home/.cache/quorvel")),
            handOverSocketName(root.filePath("real/home/.cache/quorvel")));
  EXPECT_LE(name.size() + 1, sizeof(sockaddr_un::sun_path));
}

// Any account may bind a name in the abstract namespace. Another account's socket under this
// user's name is no running copy: with the lock file usable this copy runs, without it the start
// is refused rather than risk a second copy.
TEST(HandOverSocketName, AnotherAccountHoldingTheNameIsNoRunningCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "takes a second account: run as root";
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QDir root(scratch.path());
  ASSERT_TRUE(root.mkpath("usable") && root.mkpath("linked"));
  ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), root.filePath("linked/quorvel.lock")));

  for (const char* data : {"usable", "linked"}) {
    SCOPED_TRACE(data);
    const std::string name = handOverSocketName(root.filePath(data));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t squatter = ::fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
      // System calls only: this is a fork of a process with threads.
      ::close(release[1]);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = ::setgid(65534) == 0 && ::setuid(65534) == 0 && fd >= 0 &&
                         ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                         ::listen(fd, 4) == 0;
      char byte = bound ? 'y' : 'n';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      // Holds the name until the test closes its end.
      ::_exit(::read(release[0], &byte, 1) < 0 ? 1 : 0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char bound = 0;
    EXPECT_EQ(::read(ready[0], &bound, 1), 1);
    EXPECT_EQ(bound, 'y');

    {
      SingleInstance instance(root.filePath(data));
      if (std::string(data) == "usable") {
        EXPECT_EQ(instance.role(), SingleInstance::Role::First);
        // A later start cannot reach this copy through the name: it says why, not to wait.
        SingleInstance later(root.filePath(data));
        EXPECT_EQ(later.role(), SingleInstance::Role::Later);
        EXPECT_EQ(later.askToBringForward(2000), SingleInstance::Answer::otherUser);
      } else {
        EXPECT_EQ(instance.role(), SingleInstance::Role::Blocked);
        EXPECT_TRUE(instance.blockedReason().contains("another user"))
            << instance.blockedReason().toStdString();
      }
    }
    ::close(release[1]);
    ::close(ready[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(squatter, &status, 0), squatter);
  }
  EXPECT_FALSE(QFileInfo::exists(root.filePath("elsewhere")));
}

}  // namespace
}  // namespace quorvane
