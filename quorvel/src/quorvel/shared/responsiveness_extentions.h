// Size scaling of the belt-selection and design screens: turns a length or font size designed
// for a 1512 x 982 window into one that suits the current window. Make one from the window's
// logical size at the moment of use, so every call reads the size afresh.
#pragma once

#include <QSizeF>

namespace quorvel {

class ResponsiveExtensions {
 public:
  explicit ResponsiveExtensions(QSizeF windowSize) : _size(windowSize) {}

  double screenWidth() const { return _size.width(); }
  double screenHeight() const { return _size.height(); }

  // Width-driven factor in [0.9, 2.2].
  double scaleFactor() const;
  // Height-driven factor in [0.75, 1.5].
  double heightScaleFactor() const;
  // As heightScaleFactor, with the lower floor 0.4 the drive drawing needs.
  double heightScaleFactorFor2DImage() const;

  double scaledFontSize(double x) const;
  double scaledWidth(double x) const;
  double scaledHeight(double x) const;
  double scaledMinSize(double x) const;

 private:
  double heightFactorBeforeClamp() const;

  QSizeF _size;
};

}  // namespace quorvel
