#include "drive_design/widgets/drive_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "shared/format_double.h"

namespace quorvel {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

QPointF pt(DrawPoint p) {
  return {p.x, p.y};
}

QFont fontOf(double size, int weight) {
  QFont font;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

void drawErrorText(QPainter& p, QSizeF size) {
  const double cx = size.width() / 2;
  const double cy = size.height() / 2;
  QPainterPath triangle;
  triangle.moveTo(cx, cy - 20);
  triangle.lineTo(cx + 20, cy + 20);
  triangle.lineTo(cx - 20, cy + 20);
  triangle.closeSubpath();
  p.fillPath(triangle, QColor(Qt::red));
  p.setPen(Qt::white);
  p.setFont(fontOf(30, 700));
  p.drawText(QRectF(cx - 20, cy - 16, 40, 36), Qt::AlignCenter, QStringLiteral("!"));
  p.setPen(Qt::red);
  p.setFont(fontOf(20, 700));
  p.drawText(QRectF(0, cy + 30, size.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("Invalid Config"));
}

void drawCenterDistanceText(QPainter& p, const DriveDrawingLayout& layout,
                            const DrivePainterInput& in) {
  const QString value =
      formatDouble(in.geometry.centerDistance) + QStringLiteral(" ") +
      (in.centerDistanceUnit == QLatin1String("In") ? QStringLiteral("In") : QStringLiteral("mm"));
  const QString caption = QStringLiteral("Center Distance");
  const QFont valueFont = fontOf(16, 500);
  const QFont captionFont = fontOf(12, 400);
  const double gap = layout.centerDistanceGap;
  // Nothing is drawn when either line is wider than the free gap.
  if (QFontMetricsF(valueFont).horizontalAdvance(value) > gap ||
      QFontMetricsF(captionFont).horizontalAdvance(caption) > gap) {
    return;
  }
  const QPointF c = pt(layout.centerDistancePoint);
  p.setPen(Qt::black);
  p.setFont(valueFont);
  p.drawText(QRectF(c.x() - gap / 2, c.y() - 15 - 12, gap, 24), Qt::AlignCenter, value);
  p.setPen(QColor(0x75, 0x75, 0x75));
  p.setFont(captionFont);
  p.drawText(QRectF(c.x() - gap / 2, c.y() + 15 - 10, gap, 20), Qt::AlignCenter, caption);
}

QPainterPath beltPath(const DriveDrawingLayout& layout) {
  QPainterPath path;
  for (const auto& run : layout.beltRuns) {
    path.moveTo(pt(run.from));
    path.lineTo(pt(run.to));
  }
  for (const auto& arc : layout.beltArcs) {
    const QRectF box(arc.centre.x - arc.radius, arc.centre.y - arc.radius, 2 * arc.radius,
                     2 * arc.radius);
    path.arcMoveTo(box, -arc.startAngle * kRadToDeg);
    path.arcTo(box, -arc.startAngle * kRadToDeg, -arc.sweep * kRadToDeg);
  }
  return path;
}

void drawBelt(QPainter& p, const DriveDrawingLayout& layout) {
  const QPainterPath path = beltPath(layout);
  // A soft shadow: widening strokes of fading black under the belt.
  for (int i = 3; i >= 1; --i) {
    p.setPen(QPen(QColor(0, 0, 0, 51 / i), 5 + 2 * i, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path.translated(0, 2));
  }
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(path);
}

void drawPulley(QPainter& p, const DrawnPulley& pulley, const DrivePainterInput& in) {
  const QPointF c = pt(pulley.centre);
  const double r = pulley.radius;
  if (!(r > 0)) return;
  const bool collision = in.geometry.hasCollision;
  if (collision) {
    p.setBrush(in.errorColor);
  } else {
    QRadialGradient gradient(c, r);
    gradient.setColorAt(0.1, QColor(0xBD, 0xBD, 0xBD, 204));
    gradient.setColorAt(0.5, QColor(0xBD, 0xBD, 0xBD, 128));
    gradient.setColorAt(0.9, QColor(0xBD, 0xBD, 0xBD, 51));
    p.setBrush(gradient);
  }
  p.setPen(QPen(in.primaryColor, 4));
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::white);
  p.setPen(collision ? QPen(Qt::NoPen) : QPen(Qt::black, 2));
  p.drawEllipse(c, 0.25 * r, 0.25 * r);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::red);
  p.drawEllipse(c, std::max(0.02 * r, 1.0), std::max(0.02 * r, 1.0));
  p.setBrush(Qt::NoBrush);
  if (pulley.arrow) {
    p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap));
    for (const auto& segment : {pulley.shaft, pulley.headUpper, pulley.headLower}) {
      p.drawLine(pt(segment.from), pt(segment.to));
    }
  }
}

void drawDotted(QPainter& p, const DrawSegment& segment, const QColor& colour) {
  p.setPen(QPen(colour, 1.5));
  for (const auto& dash : dottedDashes(segment)) p.drawLine(pt(dash.from), pt(dash.to));
}

void drawRpmLabel(QPainter& p, DrawPoint speedAt, DrawPoint labelAt, double speed,
                  const QString& caption, double imageScaleFactor, double bottom) {
  const double rounded = std::isfinite(speed) ? std::round(speed) : 0;
  const QString value = QString::number(static_cast<qlonglong>(rounded));
  const QFont captionFont = fontOf(scaledFontSize(12, imageScaleFactor), 400);
  // On a short canvas the caption would be cut off at the bottom: lift both lines into view.
  const double lift = std::max(0.0, labelAt.y + QFontMetricsF(captionFont).height() - bottom);
  p.setPen(Qt::black);
  p.setFont(fontOf(scaledFontSize(16, imageScaleFactor), 500));
  p.drawText(QRectF(speedAt.x - 100, speedAt.y - 4 - lift, 200, 30),
             Qt::AlignHCenter | Qt::AlignTop, value);
  p.setPen(QColor(0x75, 0x75, 0x75));
  p.setFont(captionFont);
  p.drawText(QRectF(labelAt.x - 100, labelAt.y - lift, 200, 30), Qt::AlignHCenter | Qt::AlignTop,
             caption);
}

}  // namespace

void DrivePainter::paint(QPainter& p, QSizeF size, const DrivePainterInput& in) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const DriveDrawingLayout layout = layoutDriveDrawing(in.geometry, size.width(), size.height());
  if (layout.invalidConfig) {
    drawErrorText(p, size);
    p.restore();
    return;
  }
  if (layout.showCenterDistance) drawCenterDistanceText(p, layout, in);
  if (layout.showBelt) {
    drawBelt(p, layout);
  } else if (!in.geometry.hasCollision) {
    p.setPen(Qt::red);
    p.setFont(fontOf(14, 500));
    p.drawText(QRectF(0, 8, size.width(), 24), Qt::AlignHCenter,
               QStringLiteral("Error: Pulleys are too close! Increase center distance."));
  }
  drawPulley(p, layout.driveR, in);
  drawPulley(p, layout.driveN, in);
  if (layout.showGuides) {
    for (const auto& guide : layout.verticalGuides) drawDotted(p, guide, QColor(0x9E, 0x9E, 0x9E));
    drawDotted(p, layout.horizontalGuide, QColor(255, 0, 0, 153));
    const double isf = in.geometry.imageScaleFactor;
    drawRpmLabel(p, layout.driveRSpeedPoint, layout.driveRLabelPoint, in.driveRSpeed,
                 QStringLiteral("DriveR RPM"), isf, size.height());
    drawRpmLabel(p, layout.driveNSpeedPoint, layout.driveNLabelPoint, in.driveNSpeed,
                 QStringLiteral("DriveN RPM"), isf, size.height());
  }
  p.restore();
}

DriveLayout::DriveLayout(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("drive_layout"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumSize(320, 180);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DriveLayout::setInput(const DrivePainterInput& input) {
  _input = input;
  update();
}

QImage DriveLayout::capture() const {
  QImage image(size(), QImage::Format_ARGB32);
  image.setDevicePixelRatio(1);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrivePainter::paint(painter, QSizeF(size()), _input);
  return image;
}

void DriveLayout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  DrivePainter::paint(painter, QSizeF(size()), _input);
}

}  // namespace quorvel
