#include "service_emulator/testing/emulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qv_testing {
namespace {

constexpr int kReadyTimeoutMs = 120'000;  // an upper bound for a slow sanitizer start, not a pace

std::string readReadyLine(int fd) {
  std::string line;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, kReadyTimeoutMs);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      throw std::runtime_error("the service emulator did not report ready");
    }
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      throw std::runtime_error("the service emulator exited before it was ready");
    }
    if (c == '\n') {
      return line;
    }
    line.push_back(c);
  }
}

}  // namespace

EmulatorProcess::EmulatorProcess() : EmulatorProcess(EmulatorOptions{}) {}

EmulatorProcess::EmulatorProcess(EmulatorOptions options) : _options(std::move(options)) {
  start(0);
}

EmulatorProcess::~EmulatorProcess() {
  stop();
}

std::string EmulatorProcess::binaryPath() {
  return QV_EMULATOR_BINARY;
}

std::string EmulatorProcess::tlsDir() {
  return QV_EMULATOR_TLS_DIR;
}
std::string EmulatorProcess::rootPemPath() {
  return tlsDir() + "/local_root.pem";
}
std::string EmulatorProcess::unpinnedRootPemPath() {
  return tlsDir() + "/unpinned_root.pem";
}

std::string EmulatorProcess::baseUrl() const {
  return "https://127.0.0.1:" + std::to_string(_port) + "/";
}
std::string EmulatorProcess::identityUrl() const {
  return baseUrl() + "identity/";
}
std::string EmulatorProcess::driveHistoryUrl() const {
  return baseUrl() + "drive-history/";
}
std::string EmulatorProcess::analyticsUrl() const {
  return baseUrl() + "analytics/";
}

void EmulatorProcess::start(int port) {
  // Tests sign in hundreds of times: a cheap password hash keeps the emulator's scrypt from
  // dominating their run (the format and the checks are the same at any cost).
  std::vector<std::string> args{QV_EMULATOR_BINARY,     "--port",
                                std::to_string(port),   "--stop-on-stdin-eof",
                                "--password-hash-cost", "16"};
  if (!_options.stateDir.empty()) {
    args.insert(args.end(), {"--state", _options.stateDir});
  }
  if (_options.unpinnedCertificate) {
    args.insert(args.end(), {"--cert", tlsDir() + "/unpinned_server.pem", "--key",
                             tlsDir() + "/unpinned_server.key"});
  }
  args.insert(args.end(), _options.extraArgs.begin(), _options.extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  int out[2];
  int in[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  if (rc != 0) {
    close(out[0]);
    close(in[1]);
    throw std::runtime_error(std::string("cannot start the service emulator: ") +
                             std::strerror(rc));
  }
  _pid = pid;
  _stdinFd = in[1];
  std::string line;
  try {
    line = readReadyLine(out[0]);
  } catch (...) {
    close(out[0]);
    stop();
    throw;
  }
  close(out[0]);
  const std::string prefix = "listening https://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) {
    stop();
    throw std::runtime_error("unexpected first line from the service emulator: " + line);
  }
  _port = std::stoi(line.substr(prefix.size()));
}

int EmulatorProcess::stop() {
  if (_pid <= 0) {
    return -1;
  }
  kill(_pid, SIGTERM);
  int status = 0;
  while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
  }
  _pid = -1;
  if (_stdinFd >= 0) {
    close(_stdinFd);
    _stdinFd = -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void EmulatorProcess::restart() {
  const int port = _port;
  stop();
  start(port);
}

std::unique_ptr<httplib::SSLClient> EmulatorProcess::client() const {
  auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", _port);
  cli->set_ca_cert_path(rootPemPath().c_str());
  cli->enable_server_certificate_verification(true);
  cli->set_connection_timeout(30);
  cli->set_read_timeout(60);
  return cli;
}

nlohmann::json EmulatorProcess::control(const std::string& method, const std::string& path,
                                        const nlohmann::json& body) {
  auto cli = client();
  const std::string payload = body.is_null() ? "" : body.dump();
  auto send = [&]() -> httplib::Result {
    if (method == "GET") {
      return cli->Get(path.c_str());
    }
    if (method == "POST") {
      return cli->Post(path.c_str(), payload, "application/json");
    }
    if (method == "DELETE") {
      return cli->Delete(path.c_str());
    }
    throw std::invalid_argument("unsupported control method " + method);
  };
  const httplib::Result result = send();
  if (!result) {
    throw std::runtime_error("control " + method + " " + path +
                             " failed: " + httplib::to_string(result.error()));
  }
  if (result->status < 200 || result->status > 299) {
    throw std::runtime_error("control " + method + " " + path + " answered " +
                             std::to_string(result->status) + ": " + result->body);
  }
  return result->body.empty() ? nlohmann::json() : nlohmann::json::parse(result->body);
}

nlohmann::json EmulatorProcess::outbox(const std::string& email) {
  return control("GET", "/_emulator/outbox?email=" + httplib::detail::encode_query_param(email))
      .at("messages");
}

std::optional<std::string> EmulatorProcess::latestCode(const std::string& email,
                                                       const std::string& kind) {
  auto messages = outbox(email);
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (kind.empty() || (*it)["kind"] == kind) {
      return (*it)["code"].get<std::string>();
    }
  }
  return std::nullopt;
}

std::int64_t EmulatorProcess::now() {
  return control("GET", "/_emulator/clock").at("now").get<std::int64_t>();
}
void EmulatorProcess::setClock(std::int64_t epochSeconds) {
  control("POST", "/_emulator/clock", {{"now", epochSeconds}});
}
void EmulatorProcess::advanceClock(std::int64_t seconds) {
  control("POST", "/_emulator/clock", {{"advance", seconds}});
}
void EmulatorProcess::resetClock() {
  control("POST", "/_emulator/clock", {{"reset", true}});
}

void EmulatorProcess::setFaults(const nlohmann::json& switches) {
  control("POST", "/_emulator/faults", switches);
}
void EmulatorProcess::clearFaults() {
  control("DELETE", "/_emulator/faults");
}

nlohmann::json EmulatorProcess::analyticsPosts() {
  return control("GET", "/_emulator/analytics").at("posts");
}

std::vector<nlohmann::json> EmulatorProcess::analyticsEvents() {
  std::vector<nlohmann::json> events;
  for (const auto& post : analyticsPosts()) {
    if (post.value("accepted", false)) {
      for (const auto& event : post["body"]["events"]) {
        events.push_back(event);
      }
    }
  }
  return events;
}

void EmulatorProcess::clearAnalytics() {
  control("DELETE", "/_emulator/analytics");
}

std::string EmulatorProcess::addImage(const std::string& email, const std::string& bytes,
                                      const std::string& mimeType) {
  auto cli = client();
  const auto result =
      cli->Post(("/_emulator/images?email=" + httplib::detail::encode_query_param(email)).c_str(),
                bytes, mimeType.c_str());
  if (!result || result->status != 200) {
    throw std::runtime_error("adding the picture failed");
  }
  return nlohmann::json::parse(result->body).at("imageId").get<std::string>();
}

std::string EmulatorProcess::storeRawRecord(const std::string& email, const std::string& body,
                                            const std::string& historyId, bool exact) {
  auto cli = client();
  std::string path =
      "/_emulator/drive-history/raw?email=" + httplib::detail::encode_query_param(email);
  if (!historyId.empty()) path += "&historyId=" + httplib::detail::encode_query_param(historyId);
  if (exact) path += "&exact=true";
  const auto result = cli->Post(path.c_str(), body, "application/json");
  if (!result || result->status != 200) {
    throw std::runtime_error("storing the raw record failed");
  }
  return nlohmann::json::parse(result->body).at("historyId").get<std::string>();
}

}  // namespace qv_testing
