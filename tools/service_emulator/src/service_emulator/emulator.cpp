#include "service_emulator/emulator.h"

#include "service_emulator/crypto_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace service_emulator {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, username TEXT NOT NULL, phone TEXT,
  locale TEXT, password_hash TEXT NOT NULL, verified INTEGER NOT NULL DEFAULT 0,
  failed_attempts INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS codes (
  email TEXT NOT NULL, kind TEXT NOT NULL, code TEXT NOT NULL, created_at INTEGER NOT NULL,
  PRIMARY KEY (email, kind));
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL, kind TEXT NOT NULL,
  code TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, sent_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, auth_time INTEGER NOT NULL,
  created_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS revoked_tokens (jti TEXT PRIMARY KEY, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS profiles (
  user_id TEXT PRIMARY KEY, type TEXT NOT NULL, profile TEXT NOT NULL,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS images (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, mime TEXT NOT NULL, data BLOB NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS consents (
  user_id TEXT NOT NULL, option_id TEXT NOT NULL, consent_id TEXT NOT NULL,
  status TEXT NOT NULL, version INTEGER, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL, PRIMARY KEY (user_id, option_id));
CREATE TABLE IF NOT EXISTS drive_history (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, name TEXT NOT NULL, description TEXT,
  drive_type TEXT NOT NULL, solution_type TEXT NOT NULL, selected_belt TEXT NOT NULL,
  energy TEXT, inputs TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  is_deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS drive_history_by_time ON drive_history (user_id, updated_at, id);
CREATE TABLE IF NOT EXISTS analytics (
  id INTEGER PRIMARY KEY AUTOINCREMENT, received_at INTEGER NOT NULL, query TEXT NOT NULL,
  headers TEXT NOT NULL, body TEXT NOT NULL, accepted INTEGER NOT NULL);
)sql";

}  // namespace

std::string identityPath(const std::string& service, const std::string& path) {
  // Every identity service is reachable under its own prefix (/identity/<service>/...) and,
  // since their paths do not overlap, under the shared /identity/ base as well.
  return "/identity/+(?:" + service + "/+)?" + path;
}

Emulator::Emulator(EmulatorOptions options)
    : _options(std::move(options)),
      _settings(EmulatorSettings::load(_options.settingsFile, _options.catalogueKeyFile)) {
  _server =
      std::make_unique<httplib::SSLServer>(_options.certFile.c_str(), _options.keyFile.c_str());
  if (!_server->is_valid()) {
    throw std::runtime_error("cannot load the TLS certificate " + _options.certFile +
                             " or its key");
  }
  // This process alone listens on its port: httplib's default options add SO_REUSEPORT, with
  // which a second emulator binds the same port and the system splits the connections between
  // two states. SO_REUSEADDR lets a restart bind while the last run's connections linger.
  _server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  _server->set_keep_alive_timeout(2);
  // Larger bodies are refused with 413 before they are read into memory (the largest real
  // body, a 5 MiB picture in base64 inside JSON, stays well below).
  _server->set_payload_max_length(kMaxBodyBytes);
}

Emulator::~Emulator() = default;

void Emulator::openState() {
  std::string path;
  if (!_options.stateDir.empty()) {
    // A folder made here is private: it holds password hashes and the token signing key.
    if (!std::filesystem::exists(_options.stateDir)) {
      std::filesystem::create_directories(_options.stateDir);
      std::filesystem::permissions(_options.stateDir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
    }
    path = (std::filesystem::path(_options.stateDir) / "emulator.sqlite").string();
    // The database and its write-ahead files are private whoever made them, before SQLite
    // opens them: it gives the side files it creates the main file's permissions.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::error_code absent;
      std::filesystem::permissions(
          path + suffix, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
          std::filesystem::perm_options::replace, absent);
    }
  }
  _db = std::make_unique<SqliteDb>(path);
  if (!path.empty()) {
    // Made just now (main() also sets a private umask).
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
  }
  _db->exec(kSchema);
  auto select = _db->prepare("SELECT value FROM meta WHERE key = 'signing_key'");
  if (select.step()) {
    _signingKey = base64Decode(select.text(0)).value_or("");
  }
  if (_signingKey.size() != 32) {
    _signingKey = randomBytes(32);
    _db->prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('signing_key', ?)")
        .bind(1, base64Encode(_signingKey))
        .run();
  }
}

namespace {

// Why 127.0.0.1:port cannot be bound (0: it can); httplib only says that it failed.
int bindError(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return errno;
  }
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int error =
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

int Emulator::bind() {
  if (_options.port == 0) {
    _port = _server->bind_to_any_port("127.0.0.1");
  } else if (_server->bind_to_port("127.0.0.1", _options.port)) {
    _port = _options.port;
  } else {
    _port = -1;
  }
  if (_port <= 0) {
    const std::string where = "127.0.0.1 port " + std::to_string(_options.port);
    const int error = _options.port == 0 ? 0 : bindError(_options.port);
    if (error == EADDRINUSE) {
      throw std::runtime_error(where +
                               " is already in use (another service emulator or program "
                               "listens there)");
    }
    throw std::runtime_error("cannot listen on " + where +
                             (error == 0 ? std::string() : ": " + std::string(strerror(error))));
  }
  // Only once the port is this process's: a start that failed leaves no state behind (the run
  // command seeds the demo account when it finds none).
  openState();
  registerRoutes();
  return _port;
}

bool Emulator::listen() {
  return _server->listen_after_bind();
}

void Emulator::stop() {
  {
    std::lock_guard lock(_stopMutex);
    _stopping = true;
  }
  _stopped.notify_all();
  _server->stop();
}

bool Emulator::waitUnlessStopped(std::int64_t delayMs) {
  std::unique_lock lock(_stopMutex);
  return !_stopped.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return _stopping; });
}

std::string Emulator::baseUrl() const {
  return "https://127.0.0.1:" + std::to_string(_port) + "/";
}

std::string Emulator::issueToken(Json claims) {
  Json header;
  header["alg"] = "HS256";
  header["typ"] = "JWT";
  const std::string signingInput =
      base64UrlEncode(header.dump()) + "." + base64UrlEncode(claims.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(_signingKey, signingInput));
}

std::optional<TokenClaims> Emulator::checkToken(const std::string& token,
                                                std::initializer_list<const char*> uses) {
  const auto firstDot = token.find('.');
  const auto lastDot = token.rfind('.');
  if (firstDot == std::string::npos || lastDot == firstDot) {
    return std::nullopt;
  }
  const std::string signingInput = token.substr(0, lastDot);
  const auto signature = base64UrlDecode(token.substr(lastDot + 1));
  if (!signature || !constantTimeEquals(*signature, hmacSha256(_signingKey, signingInput))) {
    return std::nullopt;
  }
  const auto payload = base64UrlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1));
  if (!payload) {
    return std::nullopt;
  }
  const Json claims = Json::parse(*payload, nullptr, false);
  if (!claims.is_object()) {
    return std::nullopt;
  }
  TokenClaims result;
  result.subject = textMember(claims, "sub").value_or("");
  result.tokenUse = textMember(claims, "token_use").value_or("");
  result.jti = textMember(claims, "jti").value_or("");
  result.authTime = claims.value("auth_time", std::int64_t{0});
  result.expires = claims.value("exp", std::int64_t{0});
  bool useAccepted = false;
  for (const char* use : uses) {
    useAccepted = useAccepted || result.tokenUse == use;
  }
  // Valid through its expiry second, like the clients' strict "expired when before now".
  if (!useAccepted || result.subject.empty() || result.expires < _clock.now()) {
    return std::nullopt;
  }
  auto revoked = _db->prepare("SELECT 1 FROM revoked_tokens WHERE jti = ?");
  if (revoked.bind(1, result.jti).step()) {
    return std::nullopt;
  }
  if (result.tokenUse != "client") {
    auto user = _db->prepare("SELECT 1 FROM users WHERE id = ?");
    if (!user.bind(1, result.subject).step()) {
      return std::nullopt;
    }
  }
  return result;
}

std::optional<TokenClaims> Emulator::requireToken(const httplib::Request& req,
                                                  httplib::Response& res,
                                                  std::initializer_list<const char*> uses) {
  auto claims = checkToken(req.get_header_value("userToken"), uses);
  if (!claims) {
    sendError(res, 401, "SRV_10401", "Unauthorized", "missing, invalid or expired userToken");
  }
  return claims;
}

std::string Emulator::tag(const std::string& data) const {
  return base64UrlEncode(hmacSha256(_signingKey, "tag:" + data).substr(0, 12));
}

namespace {

// Sends the answer's body one byte at a time with a pause before each (outside the state lock);
// stops when the client has gone or the server stops.
void trickle(httplib::Response& res, std::int64_t pauseMs, const httplib::Server& server) {
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::string type = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  res.set_content_provider(
      body->size(), type.empty() ? "text/plain" : type,
      [body, pauseMs, &server](size_t offset, size_t, httplib::DataSink& sink) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs);
        while (std::chrono::steady_clock::now() < until) {
          if (!server.is_running()) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return sink.write(body->data() + offset, 1);
      });
}

}  // namespace

Emulator::Handler Emulator::service(Handler handler, bool requireAppClient) {
  return [this, handler = std::move(handler), requireAppClient](const httplib::Request& req,
                                                                httplib::Response& res) {
    // Every answer tells the service's time, as an HTTP server with a clock does.
    res.set_header("Date", httpDate(_clock.now()));
    const auto decision = _faults.onServiceCall(req.path);
    if (decision.delayMs > 0 && !waitUnlessStopped(decision.delayMs)) {
      sendError(res, 503, "SRV_10503", "Service unavailable", "the emulator is stopping");
      return;
    }
    if (decision.status == 401) {
      sendError(res, 401, "SRV_10401", "Unauthorized", "userToken not accepted (test fault)");
      return;
    }
    if (decision.status != 0) {
      sendError(res, decision.status, "SRV_10" + std::to_string(decision.status),
                decision.status >= 500 ? "Service unavailable" : "Request refused", "test fault");
      return;
    }
    if (requireAppClient && !_settings.knowsAppClient(req.get_header_value("appClientId"))) {
      sendError(res, 403, "SRV_10403", "Unknown app client", "missing or unknown appClientId");
      return;
    }
    {
      std::lock_guard lock(_dbMutex);
      try {
        handler(req, res);
      } catch (const std::exception& error) {
        sendError(res, 500, "SRV_10500", "Internal error", error.what());
      }
    }
    if (decision.dropAnswer) {
      // The call took effect; its answer is lost: the status line goes out, then the
      // connection closes before the body, as when a connection drops mid-answer.
      res.body.clear();
      res.set_content_provider(64, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    } else if (decision.trickleMs > 0) {
      trickle(res, decision.trickleMs, *_server);
    }
  };
}

Emulator::Handler Emulator::control(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    if (!isLoopbackAddress(req.remote_addr) || !isLoopbackHost(req.get_header_value("Host"))) {
      sendError(res, 403, "EMU_403", "Test controls answer loopback requests only");
      return;
    }
    std::lock_guard lock(_dbMutex);
    try {
      handler(req, res);
    } catch (const std::invalid_argument& error) {
      sendError(res, 400, "EMU_400", error.what());
    } catch (const std::exception& error) {
      sendError(res, 500, "EMU_500", "Internal error", error.what());
    }
  };
}

void Emulator::registerRoutes() {
  registerIdentityRoutes(*this);
  registerDriveHistoryRoutes(*this);
  registerAnalyticsRoutes(*this);
  registerControlRoutes(*this);
  _server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      const int status = res.status;
      if (status == 413) {
        sendError(res, status, "SRV_10413", "Payload too large",
                  "request bodies are limited to " + std::to_string(kMaxBodyBytes) + " bytes");
      } else {
        sendError(res, status, status == 404 ? "SRV_10404" : "SRV_10400",
                  status == 404 ? "Not found" : "Bad request");
      }
    }
  });
}

DemoAccount Emulator::seedDemo() {
  std::lock_guard lock(_dbMutex);
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  DemoAccount demo;
  demo.email = "demo@example.com";
  demo.password = "Demo#";
  for (unsigned char b : randomBytes(12)) {
    demo.password.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
  }
  demo.password += "7q";
  const std::int64_t now = _clock.now();
  const std::string hash = hashPassword(demo.password, _options.passwordHashCost);
  auto existing = _db->prepare("SELECT id FROM users WHERE email = ?");
  if (existing.bind(1, demo.email).step()) {
    _db->prepare(
           "UPDATE users SET password_hash = ?, verified = 1, failed_attempts = 0, "
           "updated_at = ? WHERE email = ?")
        .bind(1, hash)
        .bind(2, now)
        .bind(3, demo.email)
        .run();
  } else {
    _db->prepare(
           "INSERT INTO users (id, email, username, phone, locale, password_hash, verified, "
           "created_at, updated_at) VALUES (?, ?, ?, ?, 'en-US', ?, 1, ?, ?)")
        .bind(1, randomId())
        .bind(2, demo.email)
        .bind(3, "demo")
        .bind(4, "+10000000000")
        .bind(5, hash)
        .bind(6, now)
        .bind(7, now)
        .run();
  }
  return demo;
}

}  // namespace service_emulator
