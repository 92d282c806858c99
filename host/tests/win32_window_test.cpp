#include "win32_window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/platform.h"

namespace quorvane {
namespace {

struct DpiCase {
  int dpi;
  QRect expected;
};

void PrintTo(const DpiCase& c, std::ostream* os) {
  *os << c.dpi << " DPI";
}

class ScaleToDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ScaleToDpiTest, MainWindowGeometry) {
  EXPECT_EQ(scaleToDpi({10, 10}, {1280, 720}, GetParam().dpi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleToDpiTest,
                         ::testing::Values(DpiCase{96, QRect(10, 10, 1280, 720)},
                                           DpiCase{120, QRect(12, 12, 1600, 900)},
                                           DpiCase{144, QRect(15, 15, 1920, 1080)},
                                           DpiCase{192, QRect(20, 20, 2560, 1440)},
                                           // 10.416.., 1333.33.., 750: fractions truncated
                                           DpiCase{100, QRect(10, 10, 1333, 750)},
                                           // 17.5 and 1260: truncated, not rounded
                                           DpiCase{168, QRect(17, 17, 2240, 1260)}));

TEST(ScaleToDpiTest, NegativeOriginTruncatesTowardZero) {
  // -10 * 1.25 = -12.5 -> -12
  EXPECT_EQ(scaleToDpi({-10, -3}, {1, 1}, 120).topLeft(), QPoint(-12, -3));
}

struct ThemeCase {
  std::optional<std::uint32_t> appsUseLightTheme;
  std::optional<bool> dark;
};

void PrintTo(const ThemeCase& c, std::ostream* os) {
  *os << "AppsUseLightTheme "
      << (c.appsUseLightTheme ? std::to_string(*c.appsUseLightTheme) : "missing");
}

class TitleBarThemeTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(TitleBarThemeTest, DarkOnlyWhenAppsUseTheDarkTheme) {
  EXPECT_EQ(darkTitleBarFor(GetParam().appsUseLightTheme), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleBarThemeTest,
                         ::testing::Values(ThemeCase{0u, true}, ThemeCase{1u, false},
                                           ThemeCase{2u, false},
                                           ThemeCase{std::nullopt, std::nullopt}));

TEST(TitleBarThemeTest, DesktopColourSchemeAsAppsUseLightTheme) {
  EXPECT_EQ(platform::appsUseLightThemeFromColorScheme(1), 0u);  // prefer dark
  EXPECT_EQ(platform::appsUseLightThemeFromColorScheme(2), 1u);  // prefer light
  EXPECT_EQ(platform::appsUseLightThemeFromColorScheme(0), 1u);  // no preference
}

}  // namespace
}  // namespace quorvane
