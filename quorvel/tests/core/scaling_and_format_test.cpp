#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "quorvel/drive_design/drive_design_size_config/drive_design_size_config.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/responsiveness_extentions.h"

namespace quorvel {
namespace {

struct SharedCase {
  double w, h;
  double scale, height, height2D;
  double width100, font100, height100;
};

TEST(ResponsiveExtensions, SharedSetTable) {
  const double s2880 = std::sqrt((2880 / 1512.0) * (1800 / 982.0));  // ~1.869
  const SharedCase cases[] = {
      // Design size: every factor 1.
      {1512, 982, 1.0, 1.0, 1.0, 100, 100, 100},
      // 1280 x 800: 0.8305 * 0.9 = 0.7475 is floored to 0.9; the width's own floor 0.95 wins.
      {1280, 800, 0.9, 0.83053, 0.83053, 95, 90, 83.053},
      // 2880 x 1800: both width steps (1.1 and 1.3) and both height steps (0.9 and 1.1).
      {2880, 1800, 2.2, 1.5, 1.5, 220, 220, 150},
      // A height of exactly 720 takes the 0.65 step; the 2D floor is lower.
      {1512, 720, 0.9, 0.75, 0.556575, 95, 90, 75},
      // Above 1920 wide only the 1.1 step.
      {2560, 1440, std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 1.1,
       std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 0.9,
       std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 0.9,
       std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 1.1 * 100,
       std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 1.1 * 100,
       std::sqrt((2560 / 1512.0) * (1440 / 982.0)) * 0.9 * 100},
  };
  EXPECT_GT(s2880 * 1.1 * 1.3, 2.2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const ResponsiveExtensions r(QSizeF(c.w, c.h));
    EXPECT_NEAR(r.scaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(r.heightScaleFactor(), c.height, 1e-4);
    EXPECT_NEAR(r.heightScaleFactorFor2DImage(), c.height2D, 1e-4);
    EXPECT_NEAR(r.scaledWidth(100), c.width100, 1e-2);
    EXPECT_NEAR(r.scaledFontSize(100), c.font100, 1e-2);
    EXPECT_NEAR(r.scaledHeight(100), c.height100, 1e-2);
    EXPECT_DOUBLE_EQ(r.scaledMinSize(28), std::min(r.scaledWidth(28), r.scaledHeight(28)));
  }
  EXPECT_EQ(ResponsiveExtensions(QSizeF(1512, 982)).scaledWidth(10), 10);
  EXPECT_EQ(ResponsiveExtensions(QSizeF(1512, 982)).scaledHeight(10), 10);
}

TEST(ResponsiveExtensions, SharedSetHeightStepsAtTheirBoundaries) {
  // At 721 the 0.65 step no longer applies; at 1800 both tall-window steps do.
  const double at721 = std::sqrt((1512 / 1512.0) * (721 / 982.0));
  EXPECT_NEAR(ResponsiveExtensions(QSizeF(1512, 721)).heightScaleFactor(), std::max(at721, 0.75),
              1e-9);
  const double at1800 = std::sqrt((1000 / 1512.0) * (1800 / 982.0)) * 0.9 * 1.1;
  EXPECT_NEAR(ResponsiveExtensions(QSizeF(1000, 1800)).heightScaleFactor(), at1800, 1e-9);
  // Width 1280 takes the 0.9 step, 1281 does not.
  EXPECT_NEAR(ResponsiveExtensions(QSizeF(1280, 1600)).scaleFactor(),
              std::sqrt((1280 / 1512.0) * (1600 / 982.0)) * 0.9, 1e-9);
  EXPECT_NEAR(ResponsiveExtensions(QSizeF(1281, 1600)).scaleFactor(),
              std::sqrt((1281 / 1512.0) * (1600 / 982.0)), 1e-9);
}

struct DesignCase {
  double w, h, x;
  double width, height, font;
};

TEST(ResponsiveExtensions, DesignSizeSetTable) {
  const DesignCase cases[] = {
      {1512, 982, 10, 10, 10, 10},
      // Small window: every size stops at 0.8 x, the font at 0.9 x.
      {1000, 600, 10, 8, 8, 9},
      // 4K: font bounds 1.6 .. 2.4: 25.4 -> 24.
      {3840, 2160, 10, 12, 12, 24},
      // 3840 x 1440: not 4K (too low), not 2880 x 1800, but 2560 x 1440: upper bound 1.4 x.
      {3840, 1440, 10, 12, 12, 14},
      // 2880 x 1800: upper bound 1.8 x (2880 / 1512 = 1.905).
      {2880, 1800, 10, 12, 12, 18},
      // 2560 x 1439 falls to the ordinary bounds.
      {2560, 1439, 10, 12, 12, 12},
      // 4K wide but 2159 high: the 2880 x 1800 row.
      {3840, 2159, 10, 12, 12, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const drive_design::ResponsiveExtensions r(QSizeF(c.w, c.h));
    EXPECT_NEAR(r.scaledWidth(c.x), c.width, 1e-9);
    EXPECT_NEAR(r.scaledHeight(c.x), c.height, 1e-9);
    EXPECT_NEAR(r.scaledFontSize(c.x), c.font, 1e-9);
    EXPECT_DOUBLE_EQ(r.scaledMinSize(c.x), std::min(c.width, c.height));
  }
}

TEST(FormatDouble, Table) {
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {1234.5, "1,234.5"},
      {2.0, "2"},
      {3.14159, "3.14"},
      {1000000, "1,000,000"},
      {0, "0"},
      {-0.0, "0"},
      {0.004, "0"},
      {-0.004, "0"},
      {0.005, "0.01"},  // binary value just above the tie
      {1.005, "1"},     // binary value just below the tie
      {0.125, "0.13"},  // exact tie: away from zero
      {-0.125, "-0.13"},
      {2.675, "2.67"},  // 2.67499999... in binary
      {999.995, "1,000"},
      {9.999, "10"},
      {-1234567.891, "-1,234,567.89"},
      {100, "100"},
      {999, "999"},
      {1000, "1,000"},
      {0.1, "0.1"},
      {0.5, "0.5"},
      {1e21, "1,000,000,000,000,000,000,000"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "∞"},
      {-std::numeric_limits<double>::infinity(), "-∞"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDouble(c.number).toStdString(), c.text) << "for " << c.number;
  }
}

// Shown belt lengths keep two fraction digits whatever the value, rounded as formatDouble rounds.
TEST(FormatLength, Table) {
  const struct {
    double length;
    const char* text;
  } cases[] = {
      {2228.3249, "2,228.32"},
      {2266.2, "2,266.20"},
      {4000, "4,000.00"},
      {3999.996, "4,000.00"},
      {157.48, "157.48"},
      {0.125, "0.13"},
      {0, "0.00"},
      {-12.5, "-12.50"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatLength(c.length).toStdString(), c.text) << "for " << c.length;
  }
}

}  // namespace
}  // namespace quorvel
