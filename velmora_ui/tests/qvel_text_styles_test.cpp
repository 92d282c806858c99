#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "velmora_ui/theme/qvel_colors.h"
#include "velmora_ui/theme/qvel_text_styles.h"
#include "velmora_ui/theme/theme_fonts.h"

namespace velmora {
namespace {

struct StyleCase {
  TextStyle QvelTextStyles::*field;
  const char* family;
  int weight;
  double size;
};

const StyleCase kStyles[] = {
    {&QvelTextStyles::nunitoBold22, "NunitoSans", 700, 22},
    {&QvelTextStyles::nunitoMedium16, "NunitoSans", 500, 16},
    {&QvelTextStyles::nunitoRegular12, "NunitoSans", 400, 12},
    {&QvelTextStyles::nunitoRegular16, "NunitoSans", 400, 16},
    {&QvelTextStyles::robotoMedium14, "Roboto", 500, 14},
    {&QvelTextStyles::nunitoSemiBold28, "NunitoSans", 600, 28},
    {&QvelTextStyles::nunitoSemiBold14, "NunitoSans", 600, 14},
    {&QvelTextStyles::nunitoSemiBold16, "NunitoSans", 600, 16},
    {&QvelTextStyles::nunitoRegular14, "NunitoSans", 400, 14},
    {&QvelTextStyles::nunitoBold14, "NunitoSans", 700, 14},
    {&QvelTextStyles::robotoRegular22, "Roboto", 400, 22},
    {&QvelTextStyles::robotoRegular14, "Roboto", 400, 14},
    {&QvelTextStyles::nunitoSemiBold12, "NunitoSans", 600, 12},
};

TEST(QvelTextStylesTest, FactoryMakesThirteenStylesScaledBySize) {
  ASSERT_EQ(QvelTextStyles::fields().size(), std::size(kStyles));
  const auto design = QvelTextStyles::factory();
  const auto scaled = QvelTextStyles::factory([](double size) { return size * 1.5; });
  EXPECT_NE(design.get(), QvelTextStyles::factory().get());  // a new set each time
  for (std::size_t i = 0; i < std::size(kStyles); ++i) {
    const auto& c = kStyles[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(QvelTextStyles::fields()[i], c.field);
    const TextStyle& style = (*design).*(c.field);
    EXPECT_EQ(style.family, QString::fromLatin1(c.family));
    EXPECT_EQ(style.weight, c.weight);
    EXPECT_DOUBLE_EQ(style.size, c.size);
    EXPECT_FALSE(style.color.has_value());
    EXPECT_DOUBLE_EQ(((*scaled).*(c.field)).size, c.size * 1.5);
  }
}

TEST(QvelTextStylesTest, LerpBlendsSizesAndSwitchesFamiliesAtTheMiddle) {
  const auto small = QvelTextStyles::factory();
  const auto large = QvelTextStyles::factory([](double size) { return size * 2; });
  auto quarter = std::dynamic_pointer_cast<const QvelTextStyles>(small->lerp(large, 0.25));
  ASSERT_TRUE(quarter);
  EXPECT_DOUBLE_EQ(quarter->nunitoBold22.size, 27.5);
  EXPECT_EQ(small->lerp(QvelColors::standard(), 0.25).get(), small.get());

  const TextStyle a{"NunitoSans", 400, 10, QColor(0, 0, 0)};
  const TextStyle b{"Roboto", 700, 20, QColor(200, 100, 50)};
  EXPECT_EQ(TextStyle::lerp(a, b, 0.4).family, "NunitoSans");
  EXPECT_EQ(TextStyle::lerp(a, b, 0.6).family, "Roboto");
  EXPECT_EQ(TextStyle::lerp(a, b, 0.6).weight, 700);
  EXPECT_EQ(*TextStyle::lerp(a, b, 0.5).color, QColor(100, 50, 25));
}

TEST(QvelTextStylesTest, CopyWithAndStyleSheetText) {
  const TextStyle base = QvelTextStyles::factory()->robotoMedium14;
  const TextStyle changed = base.copyWith(16.0, 400, QColor::fromRgba(0x1D1B2061));
  EXPECT_EQ(changed.family, "Roboto");
  EXPECT_EQ(changed.weight, 400);
  EXPECT_EQ(changed.css().toStdString(),
            "font-family: 'Roboto'; font-weight: 400; font-size: 16px; color: rgba(27, 32, 97, "
            "29);");
  EXPECT_EQ(base.css().toStdString(), "font-family: 'Roboto'; font-weight: 500; font-size: 14px;");
}

TEST(ThemeFontsTest, BothFamiliesResolveToTheShippedFiles) {
  const QStringList folders =
      QString::fromUtf8(VELMORA_TEST_FONT_DIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  const QStringList families = registerThemeFonts(folders);
  EXPECT_TRUE(families.contains("Nunito Sans")) << families.join(", ").toStdString();
  EXPECT_TRUE(families.contains("Roboto")) << families.join(", ").toStdString();
  ASSERT_TRUE(themeFontsAvailable());

  const auto styles = QvelTextStyles::factory();
  struct Resolved {
    TextStyle style;
    const char* family;
    const char* styleName;
  };
  const Resolved cases[] = {
      {styles->nunitoRegular16, "Nunito Sans", "Regular"},
      {styles->nunitoMedium16, "Nunito Sans", "Medium"},
      {styles->nunitoSemiBold14, "Nunito Sans", "SemiBold"},
      {styles->nunitoBold22, "Nunito Sans", "Bold"},
      {styles->robotoMedium14, "Roboto", "Medium"},
      {styles->robotoRegular14, "Roboto", "Regular"},
  };
  for (const auto& c : cases) {
    const QFontInfo info(c.style.font());
    EXPECT_EQ(info.family(), QString::fromLatin1(c.family)) << c.style.css().toStdString();
    EXPECT_EQ(info.styleName(), QString::fromLatin1(c.styleName)) << c.style.css().toStdString();
    EXPECT_EQ(info.pixelSize(), qRound(c.style.size));
  }
}

// What a screen draws with: every style, as a font and as a style sheet on a label and a
// button, resolves to the family the theme names (never the system's fallback face).
TEST(ThemeFontsTest, EveryTextStyleResolvesToItsNamedFamilyWhereverItIsApplied) {
  registerThemeFonts(
      QString::fromUtf8(VELMORA_TEST_FONT_DIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts));
  const auto styles = QvelTextStyles::factory();
  for (const StyleCase& c : kStyles) {
    const TextStyle& style = (*styles).*c.field;
    SCOPED_TRACE(style.css().toStdString());
    const QString family = style.family == QLatin1String(kNunitoSansFamily)
                               ? QStringLiteral("Nunito Sans")
                               : QStringLiteral("Roboto");
    EXPECT_EQ(QFontInfo(style.font()).family(), family);
    QLabel label(QStringLiteral("Heading"));
    label.setStyleSheet(style.css());
    label.ensurePolished();
    EXPECT_EQ(QFontInfo(label.font()).family(), family) << "label";
    EXPECT_EQ(label.font().weight(), c.weight) << "label";
    QPushButton button(QStringLiteral("OK"));
    button.setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(style.css()));
    button.ensurePolished();
    EXPECT_EQ(QFontInfo(button.font()).family(), family) << "button";
  }
  // A text that names no style, and one that sets only a size and weight, keep the theme's face.
  QLabel plain(QStringLiteral("Heading"));
  plain.ensurePolished();
  EXPECT_EQ(QFontInfo(plain.font()).family(), "Nunito Sans");
  QLabel sized(QStringLiteral("Heading"));
  sized.setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
  sized.ensurePolished();
  EXPECT_EQ(QFontInfo(sized.font()).family(), "Nunito Sans");
}

TEST(ThemeFontsTest, MissingFolderIsSkipped) {
  EXPECT_TRUE(registerThemeFonts({"/nonexistent/fonts"}).isEmpty());
}

}  // namespace
}  // namespace velmora
