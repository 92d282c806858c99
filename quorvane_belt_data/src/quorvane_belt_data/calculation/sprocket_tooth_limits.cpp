#include "quorvane_belt_data/calculation/sprocket_tooth_limits.h"

#include <algorithm>
#include <array>
#include <span>

namespace quorvane::BeltDriveUtils {

namespace {

constexpr int kNotPermissible = 1000;

// A band covers the speeds above the previous band up to `limit`, including the limit itself
// when `inclusive` is set.
struct Band {
  double limit;
  bool inclusive;
  int teeth;
};

constexpr Band upTo(double limit, int teeth) {
  return {limit, true, teeth};
}
constexpr Band below(double limit, int teeth) {
  return {limit, false, teeth};
}

struct ToothLimitRow {
  std::array<int, 3> codes;  // belt type codes sharing the row; 0 pads
  std::span<const Band> bands;
  int beyond;  // above the last band
};

constexpr Band k8MSecondShape[] = {upTo(870, 18),  upTo(2000, 20), upTo(4500, 22), upTo(6000, 24),
                                   upTo(7000, 25), upTo(8000, 28), upTo(10000, 38)};
constexpr Band k14MSecondShape[] = {upTo(700, 24),  upTo(870, 26),  upTo(1600, 28),
                                    upTo(3200, 30), upTo(4500, 32), upTo(5000, 34),
                                    upTo(6000, 38), upTo(7000, 40), upTo(8000, 48)};
constexpr Band kTalvyn5M[] = {upTo(300, 12),  upTo(870, 18),  upTo(1160, 22), upTo(1750, 24),
                              upTo(3500, 28), upTo(5000, 32), upTo(8000, 34), upTo(12000, 40)};
constexpr Band k8MFirstShape[] = {below(2000, 22), below(2500, 28), upTo(3000, 30), upTo(3500, 32),
                                  upTo(4000, 34),  upTo(4500, 36),  upTo(5000, 40)};
constexpr Band k14MFirstShape[] = {below(1600, 28), below(1750, 29), below(2000, 30),
                                   below(2500, 32), below(3000, 34), below(3500, 36),
                                   below(4000, 38)};
constexpr Band kTalvyn20M[] = {upTo(900, 34),  upTo(1000, 36), upTo(1200, 38),
                               upTo(1400, 40), upTo(1600, 44), upTo(1800, 48)};
constexpr Band kZentorXL[] = {upTo(1000, 10),  upTo(1600, 11),  upTo(3400, 12),  upTo(3800, 13),
                              upTo(4200, 14),  upTo(5000, 15),  upTo(6800, 16),  upTo(7400, 17),
                              upTo(7800, 18),  upTo(8400, 19),  upTo(8800, 20),  upTo(10000, 21),
                              upTo(11000, 22), upTo(12000, 23), upTo(13000, 24), upTo(14000, 25),
                              upTo(15000, 26)};
constexpr Band kZentorL[] = {upTo(1000, 12), upTo(1400, 13), upTo(1600, 14), upTo(2400, 15),
                             upTo(3400, 16), upTo(4800, 18), upTo(6000, 20), upTo(6800, 21),
                             upTo(7200, 22), upTo(7800, 23), upTo(15000, 25)};
constexpr Band kZentorH[] = {upTo(1000, 16),  upTo(1400, 17), upTo(1600, 18), upTo(2400, 19),
                             upTo(3400, 20),  upTo(4400, 21), upTo(5400, 22), upTo(5800, 23),
                             upTo(6000, 24),  upTo(7000, 25), upTo(8000, 26), upTo(9000, 27),
                             upTo(10000, 28), upTo(15000, 28)};
constexpr Band kZentorXH[] = {upTo(800, 22),  upTo(1000, 23), upTo(1400, 25), upTo(1600, 26),
                              upTo(2200, 27), upTo(2800, 28), upTo(3600, 29), upTo(4600, 30)};
constexpr Band kZentorXXH[] = {upTo(800, 22),  upTo(900, 23),  upTo(1000, 24),
                               upTo(1400, 25), upTo(1600, 26), upTo(2000, 27),
                               upTo(2600, 28), upTo(3000, 29), upTo(4000, 31)};

constexpr ToothLimitRow kRows[] = {
    {{144, 146, 155}, k8MSecondShape, kNotPermissible},   // Quessar 8M, Brenzo 8XVP, Lumeth C8M
    {{145, 147, 156}, k14MSecondShape, kNotPermissible},  // Quessar 14M, Brenzo 14XVP, Lumeth C14M
    {{138, 0, 0}, kTalvyn5M, kNotPermissible},
    {{139, 142, 0}, k8MFirstShape, kNotPermissible},   // Talvyn 8M, Morvath 8M
    {{140, 143, 0}, k14MFirstShape, kNotPermissible},  // Talvyn 14M, Morvath 14M
    {{141, 0, 0}, kTalvyn20M, kNotPermissible},
    {{133, 0, 0}, kZentorXL, kNotPermissible},
    {{134, 0, 0}, kZentorL, kNotPermissible},
    // H keeps its 10000 rpm limit up to 15000 rpm, the range its neighbours XL and L cover,
    // rather than relaxing it; beyond that it is not permissible, as every other row's end.
    {{135, 0, 0}, kZentorH, kNotPermissible},
    {{136, 0, 0}, kZentorXH, kNotPermissible},
    {{137, 0, 0}, kZentorXXH, kNotPermissible},
};

}  // namespace

int getWarnTeeth(const BeltDriveType& type, double speed) {
  for (const ToothLimitRow& row : kRows) {
    if (std::find(row.codes.begin(), row.codes.end(), type.code) == row.codes.end()) continue;
    for (const Band& band : row.bands) {
      if (band.inclusive ? speed <= band.limit : speed < band.limit) return band.teeth;
    }
    return row.beyond;
  }
  return 0;
}

}  // namespace quorvane::BeltDriveUtils
