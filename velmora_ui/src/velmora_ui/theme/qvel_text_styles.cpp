#include "velmora_ui/theme/qvel_text_styles.h"

#include "velmora_ui/theme/velmora_ui_theme.h"

namespace velmora {

const std::array<TextStyle QvelTextStyles::*, 13>& QvelTextStyles::fields() {
  static const std::array<TextStyle QvelTextStyles::*, 13> all = {
      &QvelTextStyles::nunitoBold22,     &QvelTextStyles::nunitoMedium16,
      &QvelTextStyles::nunitoRegular12,  &QvelTextStyles::nunitoRegular16,
      &QvelTextStyles::robotoMedium14,   &QvelTextStyles::nunitoSemiBold28,
      &QvelTextStyles::nunitoSemiBold14, &QvelTextStyles::nunitoSemiBold16,
      &QvelTextStyles::nunitoRegular14,  &QvelTextStyles::nunitoBold14,
      &QvelTextStyles::robotoRegular22,  &QvelTextStyles::robotoRegular14,
      &QvelTextStyles::nunitoSemiBold12};
  return all;
}

std::shared_ptr<const QvelTextStyles> QvelTextStyles::factory(
    const std::function<double(double)>& scaledFontSize) {
  auto scale = [&](double size) { return scaledFontSize ? scaledFontSize(size) : size; };
  auto s = std::make_shared<QvelTextStyles>();
  s->nunitoBold22 = TextStyle{QStringLiteral("NunitoSans"), 700, scale(22), std::nullopt};
  s->nunitoMedium16 = TextStyle{QStringLiteral("NunitoSans"), 500, scale(16), std::nullopt};
  s->nunitoRegular12 = TextStyle{QStringLiteral("NunitoSans"), 400, scale(12), std::nullopt};
  s->nunitoRegular16 = TextStyle{QStringLiteral("NunitoSans"), 400, scale(16), std::nullopt};
  s->robotoMedium14 = TextStyle{QStringLiteral("Roboto"), 500, scale(14), std::nullopt};
  s->nunitoSemiBold28 = TextStyle{QStringLiteral("NunitoSans"), 600, scale(28), std::nullopt};
  s->nunitoSemiBold14 = TextStyle{QStringLiteral("NunitoSans"), 600, scale(14), std::nullopt};
  s->nunitoSemiBold16 = TextStyle{QStringLiteral("NunitoSans"), 600, scale(16), std::nullopt};
  s->nunitoRegular14 = TextStyle{QStringLiteral("NunitoSans"), 400, scale(14), std::nullopt};
  s->nunitoBold14 = TextStyle{QStringLiteral("NunitoSans"), 700, scale(14), std::nullopt};
  s->robotoRegular22 = TextStyle{QStringLiteral("Roboto"), 400, scale(22), std::nullopt};
  s->robotoRegular14 = TextStyle{QStringLiteral("Roboto"), 400, scale(14), std::nullopt};
  s->nunitoSemiBold12 = TextStyle{QStringLiteral("NunitoSans"), 600, scale(12), std::nullopt};
  return s;
}

std::shared_ptr<const QvelTextStyles> QvelTextStyles::of(const QWidget* widget) {
  auto theme = themeOf(widget);
  return theme ? theme->extension<QvelTextStyles>() : nullptr;
}

std::shared_ptr<const ThemeExtension> QvelTextStyles::lerp(
    const std::shared_ptr<const ThemeExtension>& other, double t) const {
  auto typed = std::dynamic_pointer_cast<const QvelTextStyles>(other);
  if (!typed) return shared_from_this();
  auto blended = std::make_shared<QvelTextStyles>();
  for (auto field : fields()) {
    (*blended).*field = TextStyle::lerp(this->*field, (*typed).*field, t);
  }
  return blended;
}

}  // namespace velmora
