#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service_emulator {

struct EmulatorOptions {
  int port = 8443;       // 0 picks a free port
  std::string stateDir;  // empty: in-memory state
  bool seedDemo = false;
  bool stopOnStdinEof = false;   // for a parent process: stop when it goes away
  std::string settingsFile;      // flavours, client credentials, secret name, analytics ids
  std::string catalogueKeyFile;  // the key handed out (encrypted) as the stored secret
  std::string certFile;          // server certificate chain (PEM)
  std::string keyFile;           // its private key (PEM)
  std::int64_t accessTokenSeconds = 3600;
  std::int64_t appTokenSeconds = 3600;
  std::int64_t refreshTokenSeconds = 31 * 86400;  // counted from the password sign-in
  std::int64_t codeSeconds = 86400;               // verification and reset codes
  std::uint64_t passwordHashCost = 16384;         // scrypt N of stored passwords
};

// Parses the command line over the built-in defaults; nullopt with `error` set on bad input,
// or with `error` empty when help was asked for.
std::optional<EmulatorOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& error);
std::string usageText();

}  // namespace service_emulator
