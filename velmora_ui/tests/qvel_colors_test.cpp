#include <gtest/gtest.h>

#include "theme/qvel_colors.h"
#include "theme/qvel_text_styles.h"
#include "theme/theme_style.h"

namespace velmora {
namespace {

struct NamedColour {
  QColor QvelColors::*field;
  quint32 argb;
};

TEST(QvelColorsTest, FieldsHoldTheirColoursInOrder) {
  const auto colors = QvelColors::standard();
  ASSERT_EQ(QvelColors::fields().size(), 36u);
  // First, last, the two whose channel order is easy to get wrong, and a few in between.
  const NamedColour cases[] = {
      {&QvelColors::disabledOutline, 0xFFCDCDCD},   {&QvelColors::translucentDivider, 0x8FE6E0E9},
      {&QvelColors::disabledFill, 0x1D1B201F},      {&QvelColors::disabledText, 0x1D1B2061},
      {&QvelColors::conditionGreen, 0x99057855},    {&QvelColors::conditionGreenTint, 0x1A057855},
      {&QvelColors::bodyText, 0xFF4D4D4D},          {&QvelColors::errorText, 0xFFFF525A},
      {&QvelColors::tooltipBackground, 0xFF313031}, {&QvelColors::helpBlue, 0xFF004EAF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(((*colors).*(c.field)).rgba(), c.argb) << std::hex << c.argb;
  }
  EXPECT_EQ(QvelColors::fields().front(), &QvelColors::disabledOutline);
  EXPECT_EQ(QvelColors::fields().back(), &QvelColors::helpBlue);
  EXPECT_EQ(QvelColors::fields()[15], &QvelColors::disabledFill);
  EXPECT_EQ(QvelColors::fields()[20], &QvelColors::disabledText);
  // Equal values, separate fields.
  EXPECT_EQ(colors->dividerLine, colors->fieldLabel);
  EXPECT_EQ(colors->orangeTint, colors->conditionAmberTint);
}

TEST(QvelColorsTest, LerpBlendsEveryFieldAndIgnoresOtherExtensions) {
  const auto standard = QvelColors::standard();
  auto other = std::make_shared<QvelColors>();
  int i = 0;
  for (auto field : QvelColors::fields()) {
    (*other).*field = QColor(i * 7 % 256, 255 - i, i * 3, 255 - 2 * i);
    ++i;
  }

  auto atStart = std::dynamic_pointer_cast<const QvelColors>(standard->lerp(other, 0.0));
  auto atEnd = std::dynamic_pointer_cast<const QvelColors>(standard->lerp(other, 1.0));
  ASSERT_TRUE(atStart && atEnd);
  EXPECT_NE(atStart.get(), standard.get());
  for (auto field : QvelColors::fields()) {
    EXPECT_EQ(((*atStart).*field).rgba(), ((*standard).*field).rgba());
    EXPECT_EQ(((*atEnd).*field).rgba(), ((*other).*field).rgba());
  }

  auto middle = std::dynamic_pointer_cast<const QvelColors>(standard->lerp(other, 0.5));
  // helpBlue 0xFF004EAF halfway to other's last field (245, 220, 105, 185).
  const QColor expected = lerpColor(standard->helpBlue, other->helpBlue, 0.5);
  EXPECT_EQ(middle->helpBlue, expected);
  EXPECT_EQ(expected, QColor(123, 149, 140, 220));

  const auto styles = QvelTextStyles::factory();
  EXPECT_EQ(standard->lerp(styles, 0.5).get(), standard.get());
  EXPECT_EQ(standard->lerp(nullptr, 0.5).get(), standard.get());
}

}  // namespace
}  // namespace velmora
