#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/theme_style.h"

namespace velmora {
namespace {

struct SchemeCase {
  QColor ColorScheme::*role;
  quint32 dark;
  quint32 light;
};

TEST(VelmoraUiThemeTest, SchemesCarryTheirRoles) {
  const SchemeCase cases[] = {
      {&ColorScheme::primary, 0xFFFFA500, 0xFFFFA500},
      {&ColorScheme::primaryContainer, 0xFFFFA500, 0xFFFFEDCC},
      {&ColorScheme::onPrimaryFixedVariant, 0xFFFFA500, 0xFFFFB733},
      {&ColorScheme::secondary, 0xFFD4D4D4, 0xFF5C5C5C},
      {&ColorScheme::error, 0xFFF2B8B5, 0xFFFF525A},
      {&ColorScheme::surface, 0xFF141218, 0xFFF7F7F7},
      {&ColorScheme::surfaceContainerHighest, 0xFF3B3A3D, 0xFFEAEAEA},
      {&ColorScheme::outline, 0xFF938F99, 0xFF777777},
      {&ColorScheme::outlineVariant, 0xFF4B4A4D, 0xFF777777},
      {&ColorScheme::inversePrimary, 0xFFA4A4A4, 0xFFFFE4B2},
      {&ColorScheme::background, 0xFF121212, 0xFFFFFFFF},
      {&ColorScheme::onBackground, 0xFFFFFFFF, 0xFF000000},
  };
  const ColorScheme& dark = velmoraUIThemeDark().colorScheme;
  const ColorScheme& light = velmoraUIThemeLight().colorScheme;
  EXPECT_TRUE(dark.dark);
  EXPECT_FALSE(light.dark);
  for (const auto& c : cases) {
    EXPECT_EQ((dark.*(c.role)).rgba(), c.dark) << std::hex << c.dark;
    EXPECT_EQ((light.*(c.role)).rgba(), c.light) << std::hex << c.light;
  }
  EXPECT_EQ(&velmoraUIThemeDark(), &velmoraUIThemeDark());  // built once
}

TEST(VelmoraUiThemeTest, WidgetsFindTheThemeOfTheirNearestAncestor) {
  QWidget root;
  auto* child = new QWidget(&root);
  auto* dialog = new QDialog(child);
  QWidget stray;

  EXPECT_EQ(themeOf(child), nullptr);
  EXPECT_EQ(QvelColors::of(child), nullptr);
  EXPECT_EQ(colorSchemeOf(&stray).background, velmoraUIThemeDark().colorScheme.background);

  applyTheme(&root, makeAppTheme());
  EXPECT_EQ(QvelColors::of(dialog), QvelColors::standard());
  ASSERT_NE(QvelTextStyles::of(child), nullptr);
  EXPECT_EQ(colorSchemeOf(dialog).primary, QColor::fromRgba(0xFFFFA500));
  EXPECT_EQ(root.palette().color(QPalette::Window), QvelColors::standard()->pageBackground);
  EXPECT_EQ(QvelColors::of(&stray), nullptr);

  // A nearer theme wins; replacing the root's theme keeps a single holder.
  installTheme(child, std::make_shared<const ThemeData>(velmoraUIThemeLight()));
  EXPECT_EQ(QvelColors::of(dialog), nullptr);
  EXPECT_FALSE(colorSchemeOf(dialog).dark);
  installTheme(&root, std::make_shared<const ThemeData>(velmoraUIThemeDark()));
  EXPECT_EQ(QvelColors::of(&root), nullptr);
  EXPECT_EQ(root.findChildren<QObject*>("velmora_theme_holder", Qt::FindDirectChildrenOnly).size(),
            1);
}

TEST(VelmoraUiThemeTest, WithExtensionsReplacesAnExtensionOfTheSameType) {
  const ThemeData first =
      velmoraUIThemeDark().withExtensions({QvelColors::standard(), QvelTextStyles::factory()});
  auto scaled = QvelTextStyles::factory([](double s) { return s * 2; });
  const ThemeData second = first.withExtensions({scaled});
  EXPECT_EQ(second.extensions.size(), 2u);
  EXPECT_EQ(second.extension<QvelTextStyles>(), scaled);
  EXPECT_EQ(second.extension<QvelColors>(), QvelColors::standard());
  EXPECT_TRUE(velmoraUIThemeDark().extensions.empty());
}

TEST(ThemeStyleTest, StyleSheetColoursAndPaletteWithoutExtensions) {
  EXPECT_EQ(cssColor(QColor::fromRgba(0x8FE6E0E9)), "rgba(230, 224, 233, 143)");
  const QPalette bare = paletteFor(velmoraUIThemeLight().colorScheme, nullptr);
  EXPECT_EQ(bare.color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(bare.color(QPalette::Highlight), QColor::fromRgba(0xFFFFA500));
}

}  // namespace
}  // namespace velmora
