#pragma once

// Runs the built service emulator as a child process for tests: in memory (or over a given
// state folder) on a free loopback port, serving a certificate of the local root. Helpers
// reach the emulator's /_emulator/ controls over HTTPS that trusts the local root only.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv_testing {

struct EmulatorOptions {
  std::string stateDir;                // empty: state in memory (lost by restart())
  bool unpinnedCertificate = false;    // serve the certificate issued by the unpinned test root
  std::vector<std::string> extraArgs;  // e.g. {"--access-token-seconds", "60"}
};

class EmulatorProcess {
 public:
  EmulatorProcess();
  explicit EmulatorProcess(EmulatorOptions options);
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  int port() const { return _port; }
  std::string baseUrl() const;          // "https://127.0.0.1:PORT/"
  std::string identityUrl() const;      // baseUrl() + "identity/"
  std::string driveHistoryUrl() const;  // baseUrl() + "drive-history/"
  std::string analyticsUrl() const;     // baseUrl() + "analytics/"

  static std::string binaryPath();  // the built emulator, for tests that start it themselves
  static std::string tlsDir();
  static std::string rootPemPath();          // the local root (the pinned corporate slot)
  static std::string unpinnedRootPemPath();  // the second test root, pinned nowhere

  // SIGTERM and wait; gives the exit status (0 = clean stop), or -1 when not running.
  int stop();
  // Stops and starts again on the same port; keeps the state only with a state folder.
  void restart();
  bool running() const { return _pid > 0; }

  // Mail outbox: every message (optionally for one address), and the latest code sent to an
  // address ("verification" or "reset"; empty = any kind).
  nlohmann::json outbox(const std::string& email = "");
  std::optional<std::string> latestCode(const std::string& email, const std::string& kind = "");

  // The emulator's clock, epoch seconds. setClock stops it at that second (it then moves only
  // by advanceClock); resetClock returns to the wall clock.
  std::int64_t now();
  void setClock(std::int64_t epochSeconds);
  void freezeClock() { setClock(now()); }
  void advanceClock(std::int64_t seconds);
  void resetClock();

  // Fault switches, merged into the current ones: unauthorizedOnCall (n), serverErrorStatus (a
  // 5xx, or one of 400, 403, 408, 409, 413, 422, 425, 429), serverErrorCount, malformedRecord,
  // repeatingNext, slowMs, trickleMs, pathContains.
  void setFaults(const nlohmann::json& switches);
  void clearFaults();

  // Posts received by the analytics collector, oldest first (query without the API secret,
  // headers, body, accepted); and the events of all accepted posts, flattened.
  nlohmann::json analyticsPosts();
  std::vector<nlohmann::json> analyticsEvents();
  void clearAnalytics();

  // Stores a profile picture for the user with that e-mail address; gives its image id.
  std::string addImage(const std::string& email, const std::string& bytes,
                       const std::string& mimeType);

  // Stores `body` exactly as given as a drive-history record of that user, under historyId (a
  // new id when empty; an existing record's body is replaced); gives the record's id. It is
  // served as stored, followed by the service's own "historyId" and "lastModificationDate", and
  // "isDeleted": true once deleted; `exact`: served exactly as stored, nothing added.
  std::string storeRawRecord(const std::string& email, const std::string& body,
                             const std::string& historyId = "", bool exact = false);

  // Any control call; throws std::runtime_error on a transport failure or a non-2xx status.
  nlohmann::json control(const std::string& method, const std::string& path,
                         const nlohmann::json& body = nullptr);
  // An HTTPS client to the emulator that trusts the local root only.
  std::unique_ptr<httplib::SSLClient> client() const;

 private:
  void start(int port);

  EmulatorOptions _options;
  pid_t _pid = -1;
  int _port = 0;
  int _stdinFd = -1;  // closing it stops the emulator should this process die first
};

}  // namespace qv_testing
