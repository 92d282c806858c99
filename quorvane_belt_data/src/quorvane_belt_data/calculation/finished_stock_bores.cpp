#include "quorvane_belt_data/calculation/finished_stock_bores.h"

#include <array>
#include <cmath>
#include <span>

namespace quorvane::BeltDriveUtils {

namespace {

// Inch sizes in mm: 7/8, 1 1/8, 1 3/8, 1 5/8, 1 7/8, 2 1/8, 2 3/8, 2 7/8 in.
constexpr double k7_8 = 22.225;
constexpr double k1_1_8 = 28.575;
constexpr double k1_3_8 = 34.925;
constexpr double k1_5_8 = 41.275;
constexpr double k1_7_8 = 47.625;
constexpr double k2_1_8 = 53.975;
constexpr double k2_3_8 = 60.325;
constexpr double k2_7_8 = 73.025;

struct ToothBores {
  int teeth;
  std::span<const double> bores;
};

struct WidthTable {
  double widths[2];
  std::span<const ToothBores> rows;
};

constexpr double kBores18[] = {k7_8};
constexpr double kBores20To25[] = {k7_8, k1_1_8};
constexpr double kBores24To25[] = {k7_8, k1_1_8, k1_3_8};
constexpr double kBores26[] = {k7_8, k1_1_8, k1_3_8, k1_5_8};
constexpr ToothBores kNarrow[] = {
    {18, kBores18},     {20, kBores20To25}, {22, kBores20To25},
    {24, kBores24To25}, {25, kBores24To25}, {26, kBores26},
};

constexpr double kBoresMid[] = {k1_7_8, k2_1_8, k2_3_8};
constexpr ToothBores kMid[] = {{28, kBoresMid}, {30, kBoresMid}, {32, kBoresMid}, {34, kBoresMid}};

constexpr double kBoresWide[] = {k1_7_8, k2_1_8, k2_3_8, k2_7_8};
constexpr ToothBores kWide[] = {
    {28, kBoresWide}, {30, kBoresWide}, {32, kBoresWide}, {34, kBoresWide},
    {36, kBoresWide}, {38, kBoresWide}, {40, kBoresWide}, {43, kBoresWide},
};

constexpr WidthTable kTables[] = {
    {{16, 32}, kNarrow},
    {{52.5, 52.5}, kMid},
    {{70, 105}, kWide},
};

}  // namespace

bool isClose(double a, double b) {
  return std::fabs(a - b) < 0.01;
}

bool isFinishedStockBore(double beltWidth, int teeth, double bore) {
  for (const WidthTable& table : kTables) {
    if (beltWidth != table.widths[0] && beltWidth != table.widths[1]) continue;
    for (const ToothBores& row : table.rows) {
      if (row.teeth != teeth) continue;
      for (double stock : row.bores) {
        if (isClose(stock, bore)) return true;
      }
      return false;
    }
    return false;
  }
  return false;
}

}  // namespace quorvane::BeltDriveUtils
