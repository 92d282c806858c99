#include "quorvel/drive_design/drive_design_size_config/drive_design_size_config.h"

#include <algorithm>

namespace quorvel::drive_design {

namespace {
constexpr double kDesignWidth = 1512.0;
constexpr double kDesignHeight = 982.0;
}  // namespace

double ResponsiveExtensions::scaledWidth(double x) const {
  return std::clamp(_size.width() / kDesignWidth * x, 0.8 * x, 1.2 * x);
}

double ResponsiveExtensions::scaledHeight(double x) const {
  return std::clamp(_size.height() / kDesignHeight * x, 0.8 * x, 1.2 * x);
}

double ResponsiveExtensions::scaledFontSize(double x) const {
  const double w = _size.width();
  const double h = _size.height();
  double lower = 0.9;
  double upper = 1.2;
  if (w >= 3840 && h >= 2160) {
    lower = 1.6;
    upper = 2.4;
  } else if (w >= 2880 && h >= 1800) {
    upper = 1.8;
  } else if (w >= 2560 && h >= 1440) {
    upper = 1.4;
  }
  return std::clamp(w / kDesignWidth * x, lower * x, upper * x);
}

double ResponsiveExtensions::scaledMinSize(double x) const {
  return std::min(scaledWidth(x), scaledHeight(x));
}

}  // namespace quorvel::drive_design
