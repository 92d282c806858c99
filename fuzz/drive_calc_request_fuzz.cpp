// The calculation driver on arbitrary requests: it always answers with a status, writes a
// response only on success and otherwise exactly one JSON error line, and never crashes. The
// sample catalogues are loaded once, so every input reaches the checks and the calculation
// behind the catalogue load (the seeds name the fuzz build's packed samples as their assets).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/test_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  static const bool loaded = [] {
    quorvane::test_support::loadSampleCatalogues();
    return true;
  }();
  (void)loaded;
  // One context for every input, as one application keeps its own.
  static quorvane::RunContext context;
  const int status = quorvane::drive_calc::run(in, out, err, context,
                                               quorvane::drive_calc::Catalogues::alreadyLoaded);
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
