#include "velmora_ui/theme/qvel_colors.h"

#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace velmora {

const std::array<QColor QvelColors::*, 36>& QvelColors::fields() {
  static const std::array<QColor QvelColors::*, 36> all = {&QvelColors::disabledOutline,
                                                           &QvelColors::translucentDivider,
                                                           &QvelColors::elevatedDisabledFill,
                                                           &QvelColors::dividerLine,
                                                           &QvelColors::headingText,
                                                           &QvelColors::subheadingText,
                                                           &QvelColors::dialogBackground,
                                                           &QvelColors::fieldLabel,
                                                           &QvelColors::paleRed,
                                                           &QvelColors::bodyText,
                                                           &QvelColors::linkText,
                                                           &QvelColors::pageBackground,
                                                           &QvelColors::errorText,
                                                           &QvelColors::tooltipTitle,
                                                           &QvelColors::borderGrey,
                                                           &QvelColors::disabledFill,
                                                           &QvelColors::surfaceWhite,
                                                           &QvelColors::greyPanel,
                                                           &QvelColors::hintGrey,
                                                           &QvelColors::secondaryText,
                                                           &QvelColors::disabledText,
                                                           &QvelColors::errorRed,
                                                           &QvelColors::orangeTint,
                                                           &QvelColors::conditionGreen,
                                                           &QvelColors::conditionGreenTint,
                                                           &QvelColors::conditionAmber,
                                                           &QvelColors::conditionAmberTint,
                                                           &QvelColors::conditionRed,
                                                           &QvelColors::conditionRedTint,
                                                           &QvelColors::tooltipText,
                                                           &QvelColors::tooltipBackground,
                                                           &QvelColors::paleOrange,
                                                           &QvelColors::paleGrey,
                                                           &QvelColors::slateGrey,
                                                           &QvelColors::collisionFill,
                                                           &QvelColors::helpBlue};
  return all;
}

std::shared_ptr<const QvelColors> QvelColors::standard() {
  static const std::shared_ptr<const QvelColors> instance = [] {
    auto made = std::make_shared<QvelColors>();
    QvelColors& c = *made;
    c.disabledOutline = QColor::fromRgba(0xFFCDCDCD);
    c.translucentDivider = QColor::fromRgba(0x8FE6E0E9);
    c.elevatedDisabledFill = QColor::fromRgba(0x1FE6E0E9);
    c.dividerLine = QColor::fromRgba(0xFFCAC4D0);
    c.headingText = QColor::fromRgba(0xFF010101);
    c.subheadingText = QColor::fromRgba(0xFF333333);
    c.dialogBackground = QColor::fromRgba(0xFFF7F7F7);
    c.fieldLabel = QColor::fromRgba(0xFFCAC4D0);
    c.paleRed = QColor::fromRgba(0xFFF2B8B5);
    c.bodyText = QColor::fromRgba(0xFF4D4D4D);
    c.linkText = QColor::fromRgba(0xFFCC8300);
    c.pageBackground = QColor::fromRgba(0xFFF0F0F0);
    c.errorText = QColor::fromRgba(0xFFFF525A);
    c.tooltipTitle = QColor::fromRgba(0xFFF3F3F3);
    c.borderGrey = QColor::fromRgba(0xFF777777);
    c.disabledFill = QColor::fromRgba(0x1D1B201F);
    c.surfaceWhite = QColor::fromRgba(0xFFFFFFFF);
    c.greyPanel = QColor::fromRgba(0xFFD9D9D9);
    c.hintGrey = QColor::fromRgba(0xFF9F9DA2);
    c.secondaryText = QColor::fromRgba(0xFF5C5C5C);
    c.disabledText = QColor::fromRgba(0x1D1B2061);
    c.errorRed = QColor::fromRgba(0xFFFF2D37);
    c.orangeTint = QColor::fromRgba(0xFFFFEDCC);
    c.conditionGreen = QColor::fromRgba(0x99057855);
    c.conditionGreenTint = QColor::fromRgba(0x1A057855);
    c.conditionAmber = QColor::fromRgba(0xFFFFC04D);
    c.conditionAmberTint = QColor::fromRgba(0xFFFFEDCC);
    c.conditionRed = QColor::fromRgba(0xFFFF636B);
    c.conditionRedTint = QColor::fromRgba(0xFFFFD6D9);
    c.tooltipText = QColor::fromRgba(0xFFE0E0E0);
    c.tooltipBackground = QColor::fromRgba(0xFF313031);
    c.paleOrange = QColor::fromRgba(0xFFFFE4B2);
    c.paleGrey = QColor::fromRgba(0xFFEAEAEA);
    c.slateGrey = QColor::fromRgba(0xFF6F797A);
    c.collisionFill = QColor::fromRgba(0xFFE1807F);
    c.helpBlue = QColor::fromRgba(0xFF004EAF);
    return std::shared_ptr<const QvelColors>(std::move(made));
  }();
  return instance;
}

std::shared_ptr<const QvelColors> QvelColors::of(const QWidget* widget) {
  auto theme = themeOf(widget);
  return theme ? theme->extension<QvelColors>() : nullptr;
}

std::shared_ptr<const ThemeExtension> QvelColors::lerp(
    const std::shared_ptr<const ThemeExtension>& other, double t) const {
  auto typed = std::dynamic_pointer_cast<const QvelColors>(other);
  if (!typed) return shared_from_this();
  auto blended = std::make_shared<QvelColors>();
  for (auto field : fields()) (*blended).*field = lerpColor(this->*field, (*typed).*field, t);
  return blended;
}

}  // namespace velmora
