#include "velmora_ui/theme/theme_style.h"

#include <algorithm>
#include <cmath>

#include "velmora_ui/theme/qvel_colors.h"

namespace velmora {
namespace {

int lerpChannel(int a, int b, double t) {
  return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

double relativeLuminance(const QColor& color) {
  auto channel = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
         0.0722 * channel(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusMarkColor(const QColor& accent, const QColor& background) {
  // 3:1 is the least a mark needs; antialiased edges blend it with the background, so its
  // colour keeps a margin above that.
  constexpr double kLeast = 4.5;
  if (contrastRatio(accent, background) >= kLeast) return accent;
  // Black and white stand out from any colour by more than 3:1 on their own side of the middle.
  const QColor end = relativeLuminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
  for (int step = 1; step <= 20; ++step) {
    const QColor mixed = lerpColor(accent, end, step / 20.0);
    if (contrastRatio(mixed, background) >= kLeast) return mixed;
  }
  return end;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QString cssColor(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

QPalette paletteFor(const ColorScheme& scheme, const QvelColors* colors) {
  QPalette p;
  const QColor page = colors ? colors->pageBackground : scheme.background;
  const QColor text = colors ? colors->bodyText : scheme.onBackground;
  const QColor base = colors ? colors->surfaceWhite : scheme.surface;
  p.setColor(QPalette::Window, page);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, colors ? colors->dialogBackground : scheme.surfaceContainer);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, page);
  p.setColor(QPalette::ButtonText, colors ? QColor(Qt::black) : scheme.onSurface);
  p.setColor(QPalette::Highlight, scheme.primary);
  p.setColor(QPalette::HighlightedText, scheme.onPrimary);
  p.setColor(QPalette::PlaceholderText, colors ? colors->fieldLabel : scheme.outline);
  p.setColor(QPalette::ToolTipBase, colors ? colors->tooltipBackground : scheme.inverseSurface);
  p.setColor(QPalette::ToolTipText, colors ? colors->tooltipText : scheme.onInverseSurface);
  p.setColor(QPalette::Link, colors ? colors->linkText : scheme.primary);
  const QColor disabled = colors ? colors->hintGrey : scheme.outline;
  p.setColor(QPalette::Disabled, QPalette::Text, disabled);
  p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
  return p;
}

QString scrollBarStyleSheet(const ColorScheme& scheme) {
  const QColor track = lerpColor(scheme.outline, QColor(Qt::white), 0.85);
  const QColor thumb = scheme.outline;
  const QColor active = lerpColor(scheme.outline, QColor(Qt::black), 0.35);
  return QStringLiteral(
             "QScrollBar:vertical { background: %1; width: 12px; margin: 0; border: none; }"
             "QScrollBar:horizontal { background: %1; height: 12px; margin: 0; border: none; }"
             "QScrollBar::handle:vertical { background: %2; min-height: 32px; margin: 2px;"
             " border-radius: 4px; }"
             "QScrollBar::handle:horizontal { background: %2; min-width: 32px; margin: 2px;"
             " border-radius: 4px; }"
             "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none;"
             " background: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
      .arg(cssColor(track), cssColor(thumb), cssColor(active));
}

}  // namespace velmora
