#pragma once

#include "service_emulator/emulator_clock.h"
#include "service_emulator/emulator_options.h"
#include "service_emulator/emulator_settings.h"
#include "service_emulator/fault_switches.h"
#include "service_emulator/http_util.h"
#include "service_emulator/sqlite_db.h"

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace service_emulator {

// Claims of a token the emulator issued and still accepts.
struct TokenClaims {
  std::string subject;   // user id, or client id for an app token
  std::string tokenUse;  // "access", "client" or "id"
  std::string jti;
  std::int64_t authTime = 0;
  std::int64_t expires = 0;
};

struct DemoAccount {
  std::string email;
  std::string password;
};

// The emulator's shared state and its one HTTPS server. Service handlers run one at a time
// under `dbMutex` (the state is small; this keeps every read-modify-write consistent).
class Emulator {
 public:
  explicit Emulator(EmulatorOptions options);
  ~Emulator();

  // Binds 127.0.0.1 (the configured port, or a free one for 0), then opens the state and
  // sets up the routes; returns the port. A port in use throws before the state is touched.
  int bind();
  // Serves until stop(); returns false when the server failed.
  bool listen();
  // True while the server loop runs; stop() has an effect only then.
  bool running() const { return _server->is_running(); }
  void stop();
  std::string baseUrl() const;

  // Creates (or resets the password of) the verified demo account.
  DemoAccount seedDemo();

  // --- used by the route handlers
  const EmulatorOptions& options() const { return _options; }
  const EmulatorSettings& settings() const { return _settings; }
  SqliteDb& db() { return *_db; }
  EmulatorClock& clock() { return _clock; }
  FaultSwitches& faults() { return _faults; }
  std::mutex& dbMutex() { return _dbMutex; }

  std::string issueToken(Json claims);
  // A valid, unexpired, unrevoked token of the given use; nullopt otherwise.
  std::optional<TokenClaims> checkToken(const std::string& token,
                                        std::initializer_list<const char*> uses);
  // The claims of the request's "userToken" when checkToken accepts it; otherwise answers
  // 401 and gives nullopt.
  std::optional<TokenClaims> requireToken(const httplib::Request& req, httplib::Response& res,
                                          std::initializer_list<const char*> uses = {"access"});
  // An opaque value tied to this state (cursor tags).
  std::string tag(const std::string& data) const;

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // A service endpoint: fault switches, the appClientId check (when asked), one at a time.
  Handler service(Handler handler, bool requireAppClient = true);
  // A test control: loopback peers and loopback Host only.
  Handler control(Handler handler);

  httplib::Server& server() { return *_server; }

  // Request bodies above this size are refused with 413. Above the SDKs' 8 MiB answer cap, so a
  // test can still store a record whose answer is too large to read.
  static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

 private:
  void openState();
  void registerRoutes();
  // Waits that long, or less when stop() comes first; false when stopped.
  bool waitUnlessStopped(std::int64_t delayMs);

  EmulatorOptions _options;
  EmulatorSettings _settings;
  std::unique_ptr<SqliteDb> _db;
  std::mutex _dbMutex;
  EmulatorClock _clock;
  FaultSwitches _faults;
  std::string _signingKey;
  std::unique_ptr<httplib::SSLServer> _server;
  int _port = 0;
  std::mutex _stopMutex;
  std::condition_variable _stopped;
  bool _stopping = false;
};

void registerIdentityRoutes(Emulator& emulator);
void registerDriveHistoryRoutes(Emulator& emulator);
void registerAnalyticsRoutes(Emulator& emulator);
void registerControlRoutes(Emulator& emulator);

// Path pattern helpers: tolerate repeated slashes between the base URL and the path.
std::string identityPath(const std::string& service, const std::string& path);

}  // namespace service_emulator
