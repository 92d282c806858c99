#include <gtest/gtest.h>

#include "velmora_ui/theme/qvel_colors.h"
#include "velmora_ui/theme/qvel_text_styles.h"
#include "velmora_ui/theme/theme_style.h"

namespace velmora {
namespace {

struct NamedColour {
  QColor QvelColors::*field;
  quint32 argb;
};

TEST(QvelColorsTest, FieldsHoldTheirColoursInOrder) {
  const auto colors = QvelColors::standard();
  ASSERT_EQ(QvelColors::fields().size(), 36u);
  // The whole table, in field order; 16 and 21 are the two whose channel order is easy to get
  // wrong.
  const NamedColour cases[] = {
      {&QvelColors::disabledOutline, 0xFFCDCDCD},
      {&QvelColors::translucentDivider, 0x8FE6E0E9},
      {&QvelColors::elevatedDisabledFill, 0x1FE6E0E9},
      {&QvelColors::dividerLine, 0xFFCAC4D0},
      {&QvelColors::headingText, 0xFF010101},
      {&QvelColors::subheadingText, 0xFF333333},
      {&QvelColors::dialogBackground, 0xFFF7F7F7},
      {&QvelColors::fieldLabel, 0xFFCAC4D0},
      {&QvelColors::paleRed, 0xFFF2B8B5},
      {&QvelColors::bodyText, 0xFF4D4D4D},
      {&QvelColors::linkText, 0xFFCC8300},
      {&QvelColors::pageBackground, 0xFFF0F0F0},
      {&QvelColors::errorText, 0xFFFF525A},
      {&QvelColors::tooltipTitle, 0xFFF3F3F3},
      {&QvelColors::borderGrey, 0xFF777777},
      {&QvelColors::disabledFill, 0x1D1B201F},
      {&QvelColors::surfaceWhite, 0xFFFFFFFF},
      {&QvelColors::greyPanel, 0xFFD9D9D9},
      {&QvelColors::hintGrey, 0xFF9F9DA2},
      {&QvelColors::secondaryText, 0xFF5C5C5C},
      {&QvelColors::disabledText, 0x1D1B2061},
      {&QvelColors::errorRed, 0xFFFF2D37},
      {&QvelColors::orangeTint, 0xFFFFEDCC},
      {&QvelColors::conditionGreen, 0x99057855},
      {&QvelColors::conditionGreenTint, 0x1A057855},
      {&QvelColors::conditionAmber, 0xFFFFC04D},
      {&QvelColors::conditionAmberTint, 0xFFFFEDCC},
      {&QvelColors::conditionRed, 0xFFFF636B},
      {&QvelColors::conditionRedTint, 0xFFFFD6D9},
      {&QvelColors::tooltipText, 0xFFE0E0E0},
      {&QvelColors::tooltipBackground, 0xFF313031},
      {&QvelColors::paleOrange, 0xFFFFE4B2},
      {&QvelColors::paleGrey, 0xFFEAEAEA},
      {&QvelColors::slateGrey, 0xFF6F797A},
      {&QvelColors::collisionFill, 0xFFE1807F},
      {&QvelColors::helpBlue, 0xFF004EAF},
  };
  ASSERT_EQ(std::size(cases), QvelColors::fields().size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(QvelColors::fields()[i], cases[i].field) << "field " << i + 1;
    EXPECT_EQ(((*colors).*(cases[i].field)).rgba(), cases[i].argb)
        << "field " << i + 1 << " " << std::hex << cases[i].argb;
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
