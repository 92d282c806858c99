// Size scaling of the help screen and several dialogs, from the 1512 x 982 design size with
// linear factors (the belt-selection screens use the shared set, which has other formulas).
// Make one from the window's logical size at the moment of use.
#pragma once

#include <QSizeF>

namespace quorvel::drive_design {

class ResponsiveExtensions {
 public:
  explicit ResponsiveExtensions(QSizeF windowSize) : _size(windowSize) {}

  double scaledWidth(double x) const;
  double scaledHeight(double x) const;
  // Bounds widen for large windows (2560 x 1440, 2880 x 1800, 3840 x 2160 and above).
  double scaledFontSize(double x) const;
  double scaledMinSize(double x) const;

 private:
  QSizeF _size;
};

}  // namespace quorvel::drive_design
