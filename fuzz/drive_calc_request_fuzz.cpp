// The calculation driver on arbitrary requests: it always answers with a status, writes a
// response only on success and otherwise exactly one JSON error line, and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "drive_calc/drive_calc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  const int status = quorvane::drive_calc::run(in, out, err);
  const std::string error = err.str();
  if (status == quorvane::drive_calc::kOk) {
    if (!error.empty()) std::abort();
    return 0;
  }
  if (!out.str().empty() || error.empty() || error.find('\n') != error.size() - 1) std::abort();
  const nlohmann::json line = nlohmann::json::parse(error, nullptr, false);
  if (!line.is_object() || !line.contains("error")) std::abort();
  return 0;
}
