// Paints the drive to scale from its computed layout: pulleys, belt with a soft shadow, the
// centre distance, guides, speed labels and the travel arrow, or the warning sign when the
// geometry and the collision flag disagree.
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "quorvel/shared/models/drive_drawing_geometry.h"

class QPainter;

namespace quorvel {

struct DrivePainterInput {
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  QColor primaryColor{0x1F, 0x6F, 0xB2};
  QColor errorColor{0xE1, 0x80, 0x7F};
  DriveDrawingInput geometry;

  bool operator==(const DrivePainterInput& other) const;
};

// The pixel size of a drawing label designed at `baseSize`: scaled with the picture, never below
// kMinDrawingLabelSize, so the labels stay legible on the narrowest panel.
inline constexpr double kMinDrawingLabelSize = 11;
double drawingLabelSize(double baseSize, double imageScaleFactor);

class DrivePainter {
 public:
  static void paint(QPainter& painter, QSizeF size, const DrivePainterInput& input);
};

// The drawing panel: keeps a 16:9 area and repaints whenever it is given a new input. The
// finished drawing is kept for repaints that change nothing (exposure, neighbours repainting)
// and drawn afresh when the input, the size or the pixel ratio changes.
class DriveLayout : public QWidget {
 public:
  explicit DriveLayout(QWidget* parent = nullptr);
  void setInput(const DrivePainterInput& input);
  const DrivePainterInput& input() const { return _input; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width * 9 / 16; }
  QSize sizeHint() const override { return {640, 360}; }
  // The drawing alone, at pixel ratio 1, for the report.
  QImage capture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrivePainterInput _input;
  QImage _frame;
  bool _frameCurrent = false;
};

}  // namespace quorvel
