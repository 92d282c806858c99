#pragma once

// Stock bores of the sprockets sold with a finished bore instead of a bushing.

namespace quorvane::BeltDriveUtils {

// True when |a - b| < 0.01 mm: the matching rule of the stock-bore lookup.
bool isClose(double a, double b);

// True when a sprocket of this belt width (mm) and tooth count comes with a stock bore that
// matches `bore` (mm). The width is compared as a number, so the 52.5 mm table is reached by a
// width of exactly 52.5; any width without a table gives false.
bool isFinishedStockBore(double beltWidth, int teeth, double bore);

}  // namespace quorvane::BeltDriveUtils
