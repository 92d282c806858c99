#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QWidget>

#include "velmora_ui/theme/text_style.h"
#include "velmora_ui/theme/theme_extension.h"

namespace velmora {

inline constexpr const char* kNunitoSansFamily = "NunitoSans";
inline constexpr const char* kRobotoFamily = "Roboto";

// The application's 13 text styles, a theme extension. Each sets a family, a weight and a
// size only; screens add colours with `copyWith`.
class QvelTextStyles : public ThemeExtension {
 public:
  TextStyle nunitoBold22;
  TextStyle nunitoMedium16;
  TextStyle nunitoRegular12;
  TextStyle nunitoRegular16;
  TextStyle robotoMedium14;
  TextStyle nunitoSemiBold28;
  TextStyle nunitoSemiBold14;
  TextStyle nunitoSemiBold16;
  TextStyle nunitoRegular14;
  TextStyle nunitoBold14;
  TextStyle robotoRegular22;
  TextStyle robotoRegular14;
  TextStyle nunitoSemiBold12;

  static const std::array<TextStyle QvelTextStyles::*, 13>& fields();

  // A new set whose sizes go through `scaledFontSize` (the design sizes when none is given);
  // the root view makes one each time it builds the application.
  static std::shared_ptr<const QvelTextStyles> factory(
      const std::function<double(double)>& scaledFontSize = {});
  static std::shared_ptr<const QvelTextStyles> of(const QWidget* widget);

  std::shared_ptr<const ThemeExtension> lerp(const std::shared_ptr<const ThemeExtension>& other,
                                             double t) const override;
};

}  // namespace velmora
