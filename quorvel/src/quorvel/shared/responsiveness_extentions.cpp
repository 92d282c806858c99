#include "quorvel/shared/responsiveness_extentions.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double kDesignWidth = 1512.0;
constexpr double kDesignHeight = 982.0;
}  // namespace

double ResponsiveExtensions::scaleFactor() const {
  const double w = screenWidth();
  double s = std::sqrt((w / kDesignWidth) * (screenHeight() / kDesignHeight));
  if (w <= 1280) s *= 0.9;
  if (w > 1920) s *= 1.1;
  if (w >= 2880) s *= 1.3;
  return std::clamp(s, 0.9, 2.2);
}

double ResponsiveExtensions::heightFactorBeforeClamp() const {
  const double h = screenHeight();
  double s = std::sqrt((screenWidth() / kDesignWidth) * (h / kDesignHeight));
  if (h <= 720) s *= 0.65;
  if (h > 1080) s *= 0.9;
  if (h >= 1800) s *= 1.1;
  return s;
}

double ResponsiveExtensions::heightScaleFactor() const {
  return std::clamp(heightFactorBeforeClamp(), 0.75, 1.5);
}

double ResponsiveExtensions::heightScaleFactorFor2DImage() const {
  return std::clamp(heightFactorBeforeClamp(), 0.4, 1.5);
}

double ResponsiveExtensions::scaledWidth(double x) const {
  return std::clamp(scaleFactor() * x, 0.95 * x, 2.2 * x);
}

double ResponsiveExtensions::scaledFontSize(double x) const {
  return std::clamp(scaleFactor() * x, 0.9 * x, 2.2 * x);
}

double ResponsiveExtensions::scaledHeight(double x) const {
  return std::clamp(heightScaleFactor() * x, 0.75 * x, 1.5 * x);
}

double ResponsiveExtensions::scaledMinSize(double x) const {
  return std::min(scaledWidth(x), scaledHeight(x));
}

}  // namespace quorvel
