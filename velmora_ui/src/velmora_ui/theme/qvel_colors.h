#pragma once

#include <array>
#include <memory>

#include <QColor>
#include <QWidget>

#include "velmora_ui/theme/theme_extension.h"

namespace velmora {

// The application's 36 named colours, a theme extension. The application installs
// `QvelColors::standard()`; other instances only come from `lerp`.
class QvelColors : public ThemeExtension {
 public:
  QColor disabledOutline;
  QColor translucentDivider;
  QColor elevatedDisabledFill;
  QColor dividerLine;
  QColor headingText;
  QColor subheadingText;
  QColor dialogBackground;
  QColor fieldLabel;
  QColor paleRed;
  QColor bodyText;
  QColor linkText;
  QColor pageBackground;
  QColor errorText;
  QColor tooltipTitle;
  QColor borderGrey;
  QColor disabledFill;
  QColor surfaceWhite;
  QColor greyPanel;
  QColor hintGrey;
  QColor secondaryText;
  QColor disabledText;
  QColor errorRed;
  QColor orangeTint;
  QColor conditionGreen;
  QColor conditionGreenTint;
  QColor conditionAmber;
  QColor conditionAmberTint;
  QColor conditionRed;
  QColor conditionRedTint;
  QColor tooltipText;
  QColor tooltipBackground;
  QColor paleOrange;
  QColor paleGrey;
  QColor slateGrey;
  QColor collisionFill;
  QColor helpBlue;

  // Every field in declaration order, for code that treats them alike.
  static const std::array<QColor QvelColors::*, 36>& fields();

  static std::shared_ptr<const QvelColors> standard();
  // The extension of the theme that `widget` draws with; null when that theme has none.
  static std::shared_ptr<const QvelColors> of(const QWidget* widget);

  std::shared_ptr<const ThemeExtension> lerp(const std::shared_ptr<const ThemeExtension>& other,
                                             double t) const override;
};

}  // namespace velmora
