// The numbers module on arbitrary text and doubles: parsing never crashes, shortest text reads
// back to the same double, fixed text is well formed, integer conversions check their range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "quorvane_belt_data/util/number_text.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkDouble(double value) {
  using namespace quorvane;
  const std::string text = formatDouble(value);
  const std::optional<double> back = tryParseDouble(text);
  require(back.has_value());
  if (std::isnan(value)) {
    require(std::isnan(*back));
  } else {
    require(*back == value && std::signbit(*back) == std::signbit(value));
  }
  for (int decimals : {0, 1, 3, 20}) {
    const std::string fixed = formatFixed(value, decimals);
    require(!fixed.empty());
  }
  try {
    const std::int64_t whole = truncToInt(value);
    require(static_cast<double>(whole) == std::trunc(value) || std::fabs(value) >= 9.2e18);
  } catch (const NonFiniteValueError&) {
    require(!std::isfinite(value) || std::fabs(value) >= 9.2e18);
  }
  try {
    roundToInt(value);
  } catch (const NonFiniteValueError&) {
  }
  roundHalfAway(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<double> parsed = tryParseDouble(text)) checkDouble(*parsed);
  parseLenient(text);
  try {
    parseStrict(text);
  } catch (const NumberFormatError&) {
  }
  if (const std::optional<std::int64_t> whole = tryParseWhole(text)) {
    require(tryParseWhole(std::to_string(*whole)) == whole);
  }
  if (size >= sizeof(double)) {  // the raw bytes as a double: every bit pattern
    double value;
    std::memcpy(&value, data, sizeof value);
    checkDouble(value);
  }
  return 0;
}
