// The emulator binary as a person starts it: one ready line on stdout, the demo account on
// stderr, and a clean stop on SIGTERM however early the signal comes.
#include "service_client.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace emulator_test;
namespace fs = std::filesystem;

constexpr int kBoundMs = 120'000;  // an upper bound for a slow sanitizer build, not a pace

// The built emulator with its stdout and stderr on pipes.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    args.insert(args.begin(), qv_testing::EmulatorProcess::binaryPath());
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    _out = out[0];
    _err = err[0];
    if (rc != 0) {
      _pid = -1;
      throw std::runtime_error("cannot start the service emulator");
    }
  }
  ~Child() {
    if (_pid > 0) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
    close(_out);
    close(_err);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of stdout or stderr; nullopt at the end of the stream or past the bound.
  std::optional<std::string> outLine() { return line(_out, _outBuffer); }
  std::optional<std::string> errLine() { return line(_err, _errBuffer); }

  pid_t pid() const { return _pid; }

  // SIGTERM, then everything the process still wrote to stdout until it closed it by exiting;
  // nullopt when it did not stop within the bound (it is killed then).
  std::optional<std::string> terminate(int& exitStatus) {
    kill(_pid, SIGTERM);
    std::string rest = _outBuffer;
    _outBuffer.clear();
    while (true) {
      const auto chunk = read(_out);
      if (!chunk) {
        return std::nullopt;
      }
      if (chunk->empty()) {
        break;
      }
      rest += *chunk;
    }
    int status = 0;
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _pid = -1;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return rest;
  }

 private:
  // Some bytes, "" at the end of the stream, nullopt past the bound.
  static std::optional<std::string> read(int fd) {
    while (true) {
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, kBoundMs);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready <= 0) {
        return std::nullopt;
      }
      char buffer[512];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
  }
  static std::optional<std::string> line(int fd, std::string& buffer) {
    while (buffer.find('\n') == std::string::npos) {
      const auto chunk = read(fd);
      if (!chunk || chunk->empty()) {
        return std::nullopt;
      }
      buffer += *chunk;
    }
    const auto end = buffer.find('\n');
    std::string result = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return result;
  }

  pid_t _pid = -1;
  int _out = -1;
  int _err = -1;
  std::string _outBuffer;
  std::string _errBuffer;
};

int portOf(const std::string& readyLine) {
  const std::string prefix = "listening https://127.0.0.1:";
  EXPECT_EQ(readyLine.rfind(prefix, 0), 0u) << readyLine;
  EXPECT_EQ(readyLine.back(), '/') << readyLine;
  return std::atoi(readyLine.c_str() + prefix.size());
}

int signIn(int port, const std::string& email, const std::string& password) {
  httplib::SSLClient cli("127.0.0.1", port);
  cli.set_ca_cert_path(qv_testing::EmulatorProcess::rootPemPath().c_str());
  cli.enable_server_certificate_verification(true);
  const json body = {{"email", email}, {"password", password}};
  const auto answer = cli.Post("/identity/user-login", {{"appClientId", kAppClientId}}, body.dump(),
                               "application/json");
  return answer ? answer->status : -1;
}

// Whether the process's main thread blocks SIGTERM (it does from the start of main on).
bool blocksSigterm(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    }
  }
  return false;
}

// The stop signal is taken from the start of main, while the server is set up, and the ready
// line comes before the server loop runs: a stop asked for before that loop must not be lost
// (the process would serve on and never exit).
TEST(EmulatorBinaryTest, SigtermDuringStartUpOrRightAfterTheReadyLineStopsCleanly) {
  // The loss is a race of two threads: enough rounds to meet it nearly always.
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE("during start-up " + std::to_string(i));
    Child child({"--port", "0"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!blocksSigterm(child.pid()) && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    ASSERT_TRUE(blocksSigterm(child.pid()));
    int status = -1;
    const auto output = child.terminate(status);
    ASSERT_TRUE(output) << "no stop after SIGTERM";
    EXPECT_TRUE(*output == "" || output->rfind("listening https://127.0.0.1:", 0) == 0) << *output;
    EXPECT_LE(std::count(output->begin(), output->end(), '\n'), 1);
    EXPECT_EQ(status, 0);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("after the ready line " + std::to_string(i));
    Child child({"--port", "0"});
    const auto ready = child.outLine();
    ASSERT_TRUE(ready);
    portOf(*ready);
    int status = -1;
    const auto rest = child.terminate(status);
    ASSERT_TRUE(rest) << "no stop after SIGTERM";
    EXPECT_EQ(*rest, "") << "stdout holds the ready line only";
    EXPECT_EQ(status, 0);
  }
}

TEST(EmulatorBinaryTest, SeedDemoPrintsAnAccountThatSignsInAndANewPasswordPerRun) {
  std::string pattern = (fs::temp_directory_path() / "service_emulator_XXXXXX").string();
  const fs::path state = mkdtemp(pattern.data());
  std::string previousPassword;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Child child({"--port", "0", "--state", state.string(), "--seed-demo"});
    const auto demo = child.errLine();
    ASSERT_TRUE(demo);
    const std::string prefix = "demo account: demo@example.com password: ";
    ASSERT_EQ(demo->rfind(prefix, 0), 0u) << *demo;
    const std::string password = demo->substr(prefix.size());
    EXPECT_GE(password.size(), 10u);
    const auto ready = child.outLine();
    ASSERT_TRUE(ready);
    const int port = portOf(*ready);

    EXPECT_EQ(signIn(port, "demo@example.com", password), 200);
    if (!previousPassword.empty()) {
      EXPECT_NE(password, previousPassword);
      EXPECT_EQ(signIn(port, "demo@example.com", previousPassword), 401);
    }
    previousPassword = password;

    int status = -1;
    const auto rest = child.terminate(status);
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, "") << "the demo account is not on stdout";
    EXPECT_EQ(status, 0);
  }
  fs::remove_all(state);
}

// The run command makes the state folder before the emulator starts, with the user's umask:
// the database (signing key, password hashes) must still be private.
TEST(EmulatorBinaryTest, StateFilesArePrivateInAFolderMadeBeforehand) {
  std::string pattern = (fs::temp_directory_path() / "service_emulator_XXXXXX").string();
  const fs::path state = mkdtemp(pattern.data());
  fs::permissions(state, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  const mode_t previousMask = umask(022);
  {
    Child child({"--port", "0", "--state", state.string(), "--seed-demo"});
    umask(previousMask);
    const auto demo = child.errLine();
    ASSERT_TRUE(demo);
    const std::string password = demo->substr(demo->rfind(' ') + 1);
    const auto ready = child.outLine();
    ASSERT_TRUE(ready);
    EXPECT_EQ(signIn(portOf(*ready), "demo@example.com", password), 200);
    int status = -1;
    ASSERT_TRUE(child.terminate(status));
    EXPECT_EQ(status, 0);
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(state)) {
    SCOPED_TRACE(entry.path().string());
    ++files;
    const auto perms = entry.status().permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  }
  EXPECT_GE(files, 1);
  fs::remove_all(state);
}

// A state folder kept from an earlier run may hold a database that is readable by others (made
// by another tool or an older version): the write-ahead files SQLite creates beside it take its
// permissions, and they hold password hashes too, so they must be private while it runs.
TEST(EmulatorBinaryTest, WriteAheadFilesOfAnOpenDatabaseFromBeforeArePrivate) {
  std::string pattern = (fs::temp_directory_path() / "service_emulator_XXXXXX").string();
  const fs::path state = mkdtemp(pattern.data());
  const fs::path database = state / "emulator.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  Child child({"--port", "0", "--state", state.string(), "--seed-demo"});
  const auto demo = child.errLine();
  ASSERT_TRUE(demo);
  const std::string password = demo->substr(demo->rfind(' ') + 1);
  const auto ready = child.outLine();
  ASSERT_TRUE(ready);
  EXPECT_EQ(signIn(portOf(*ready), "demo@example.com", password), 200);
  // While it runs.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(state)) {
    SCOPED_TRACE(entry.path().string());
    names.push_back(entry.path().filename().string());
    const auto perms = entry.status().permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "emulator.sqlite-wal"), names.end());
  int status = -1;
  ASSERT_TRUE(child.terminate(status));
  EXPECT_EQ(status, 0);
  fs::remove_all(state);
}

// A stop while a call waits out a "slowMs" delay ends that wait: the process exits at once
// rather than after the delay (here far beyond the bound the stop is given).
TEST(EmulatorBinaryTest, AStopEndsASlowAnswersWait) {
  Child child({"--port", "0"});
  const auto ready = child.outLine();
  ASSERT_TRUE(ready);
  const int port = portOf(*ready);
  auto client = [port] {
    auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    cli->set_ca_cert_path(qv_testing::EmulatorProcess::rootPemPath().c_str());
    cli->enable_server_certificate_verification(true);
    cli->set_read_timeout(600, 0);
    return cli;
  };
  const json slow = {{"slowMs", 600000}};
  const auto set = client()->Post("/_emulator/faults", slow.dump(), "application/json");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->status, 200) << set->body;
  std::thread waiting([&] {
    const json body = {{"email", "nobody@example.com"}, {"password", "x"}};
    client()->Post("/identity/user-login", {{"appClientId", kAppClientId}}, body.dump(),
                   "application/json");
  });
  // Until the emulator holds the call.
  bool held = false;
  for (int i = 0; i < 100000 && !held; ++i) {
    const auto faults = client()->Get("/_emulator/faults");
    held = faults && faults->status == 200 && json::parse(faults->body).value("calls", 0) >= 1;
    if (!held) std::this_thread::yield();
  }
  EXPECT_TRUE(held);
  int status = -1;
  EXPECT_TRUE(child.terminate(status)) << "the stop waited for the delay";
  EXPECT_EQ(status, 0);
  waiting.join();
}

// A second emulator on a port that one already serves would share it and split the connections
// between two states: it says so in one line and ends, its state untouched (a later start of the
// run command still finds none and seeds the demo account), and the first serves every
// connection.
TEST(EmulatorBinaryTest, ASecondEmulatorOnAPortInUseSaysSoAndEnds) {
  std::string pattern = (fs::temp_directory_path() / "service_emulator_XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  const fs::path state = folder / "state";
  Child first({"--port", "0", "--seed-demo"});
  const auto demo = first.errLine();
  ASSERT_TRUE(demo);
  const std::string password = demo->substr(demo->rfind(' ') + 1);
  const auto ready = first.outLine();
  ASSERT_TRUE(ready);
  const int port = portOf(*ready);

  Child second({"--port", std::to_string(port), "--state", state.string(), "--seed-demo"});
  EXPECT_EQ(second.errLine(), "service_emulator: 127.0.0.1 port " + std::to_string(port) +
                                  " is already in use (another service emulator or program "
                                  "listens there)");
  EXPECT_EQ(second.errLine(), std::nullopt) << "more than one line";
  int status = -1;
  const auto output = second.terminate(status);
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, "") << "the second said it was listening";
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(state)) << "the second start made its state";
  fs::remove_all(folder);

  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(signIn(port, "demo@example.com", password), 200) << "connection " << i;
  }
  const auto rest = first.terminate(status);
  ASSERT_TRUE(rest);
  EXPECT_EQ(status, 0);
}

TEST(EmulatorBinaryTest, BadOptionsExitWithUsageAndWithoutServing) {
  Child child({"--port", "70000"});
  EXPECT_FALSE(child.outLine());
  const auto error = child.errLine();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("--port"), std::string::npos) << *error;
  int status = -1;
  ASSERT_TRUE(child.terminate(status));
  EXPECT_EQ(status, 2);
}

}  // namespace
