#include "quorvel_host/win32_window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QApplication>
#include <QPushButton>

#include "quorvel_host/platform/platform.h"
#include "support/test_support.h"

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

struct FitCase {
  QRect wanted;
  QRect available;
  QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.wanted.width() << "x" << c.wanted.height() << " into " << c.available.width() << "x"
      << c.available.height();
}

class FitIntoTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitIntoTest, TheWindowNeverExceedsTheAvailableArea) {
  EXPECT_EQ(fitInto(GetParam().wanted, GetParam().available), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitIntoTest,
    ::testing::Values(
        // Fits: unchanged.
        FitCase{QRect(10, 10, 1280, 720), QRect(0, 0, 1600, 1000), QRect(10, 10, 1280, 720)},
        // The 1280 x 720 window on a small or scaled screen: as large as the area.
        FitCase{QRect(10, 10, 1280, 720), QRect(0, 0, 960, 540), QRect(0, 0, 960, 540)},
        // A panel at the top: the window starts below it.
        FitCase{QRect(10, 10, 1280, 720), QRect(0, 32, 1600, 868), QRect(10, 32, 1280, 720)},
        // Sticking out at the right and bottom: moved back in, size kept.
        FitCase{QRect(900, 700, 1280, 720), QRect(0, 0, 1920, 1080), QRect(640, 360, 1280, 720)},
        // A second screen to the left.
        FitCase{QRect(10, 10, 1280, 720), QRect(-1920, 0, 1920, 1050), QRect(-1280, 10, 1280, 720)},
        // No screen: unchanged.
        FitCase{QRect(10, 10, 1280, 720), QRect(), QRect(10, 10, 1280, 720)}));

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

// The window gives its content the focus when it becomes active, but a control inside the
// content that had the focus keeps it: a user coming back from another window (the keyring's
// prompt, say) presses Enter on the button that was focused, not on the bare content.
TEST(Win32WindowFocusTest, BecomingActiveAgainKeepsTheFocusedControl) {
  using quorvane::testing::waitUntil;
  Win32Window window;
  ASSERT_TRUE(window.openWindow("focus", {10, 10}, {400, 300}));
  auto* content = new QWidget;
  content->setFocusPolicy(Qt::StrongFocus);
  auto* button = new QPushButton("Try again", content);
  window.embedChild(content);
  ASSERT_TRUE(window.makeVisible());
  window.handle()->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window.handle()->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), content) << "nothing inside had the focus";

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
  // Focused while the window was in the background.
  button->setFocus(Qt::OtherFocusReason);
  window.handle()->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window.handle()->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), button);

  other.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
  window.handle()->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window.handle()->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), button);
}

}  // namespace
}  // namespace quorvane
