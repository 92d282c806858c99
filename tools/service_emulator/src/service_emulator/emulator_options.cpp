#include "service_emulator/emulator_options.h"

#include <charconv>

#ifndef QV_EMULATOR_SETTINGS_FILE
#define QV_EMULATOR_SETTINGS_FILE ""
#endif
#ifndef QV_EMULATOR_CATALOGUE_KEY_FILE
#define QV_EMULATOR_CATALOGUE_KEY_FILE ""
#endif
#ifndef QV_EMULATOR_TLS_DIR
#define QV_EMULATOR_TLS_DIR ""
#endif

namespace service_emulator {
namespace {

bool parseBoundedInteger(const std::string& text, std::int64_t min, std::int64_t max,
                         std::int64_t& out) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min || value > max) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: service_emulator [--port N] [--state DIR] [--seed-demo] [--settings FILE]\n"
         "                        [--stop-on-stdin-eof]\n"
         "                        [--catalogue-key-file FILE] [--cert FILE --key FILE]\n"
         "                        [--access-token-seconds N] [--app-token-seconds N]\n"
         "                        [--refresh-token-seconds N] [--code-seconds N]\n"
         "                        [--password-hash-cost N]\n"
         "Serves the identity, drive-history and analytics services over HTTPS on 127.0.0.1.\n"
         "--port 0 picks a free port; without --state the state lives in memory.\n";
}

std::optional<EmulatorOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& error) {
  EmulatorOptions options;
  options.settingsFile = QV_EMULATOR_SETTINGS_FILE;
  options.catalogueKeyFile = QV_EMULATOR_CATALOGUE_KEY_FILE;
  const std::string tlsDir = QV_EMULATOR_TLS_DIR;
  if (!tlsDir.empty()) {
    options.certFile = tlsDir + "/server.pem";
    options.keyFile = tlsDir + "/server.key";
  }
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      return std::nullopt;
    }
    if (arg == "--seed-demo") {
      options.seedDemo = true;
      continue;
    }
    if (arg == "--stop-on-stdin-eof") {
      options.stopOnStdinEof = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "unknown option or missing value: " + arg;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    std::int64_t number = 0;
    if (arg == "--port") {
      if (!parseBoundedInteger(value, 0, 65535, number)) {
        error = "--port takes a number from 0 to 65535";
        return std::nullopt;
      }
      options.port = static_cast<int>(number);
    } else if (arg == "--state") {
      options.stateDir = value;
    } else if (arg == "--settings") {
      options.settingsFile = value;
    } else if (arg == "--catalogue-key-file") {
      options.catalogueKeyFile = value;
    } else if (arg == "--cert") {
      options.certFile = value;
    } else if (arg == "--key") {
      options.keyFile = value;
    } else if (arg == "--access-token-seconds" || arg == "--app-token-seconds" ||
               arg == "--refresh-token-seconds" || arg == "--code-seconds") {
      if (!parseBoundedInteger(value, 1, std::int64_t{10} * 365 * 86400, number)) {
        error = arg + " takes a positive number of seconds";
        return std::nullopt;
      }
      if (arg == "--access-token-seconds") {
        options.accessTokenSeconds = number;
      } else if (arg == "--app-token-seconds") {
        options.appTokenSeconds = number;
      } else if (arg == "--refresh-token-seconds") {
        options.refreshTokenSeconds = number;
      } else {
        options.codeSeconds = number;
      }
    } else if (arg == "--password-hash-cost") {
      // scrypt's N: a power of two; a low one only for test runs that sign in many times.
      if (!parseBoundedInteger(value, 2, std::int64_t{1} << 20, number) ||
          (number & (number - 1)) != 0) {
        error = "--password-hash-cost takes a power of two from 2 to 1048576";
        return std::nullopt;
      }
      options.passwordHashCost = static_cast<std::uint64_t>(number);
    } else {
      error = "unknown option: " + arg;
      return std::nullopt;
    }
  }
  if (options.settingsFile.empty() || options.catalogueKeyFile.empty() ||
      options.certFile.empty() || options.keyFile.empty()) {
    error = "--settings, --catalogue-key-file, --cert and --key are required";
    return std::nullopt;
  }
  return options;
}

}  // namespace service_emulator
