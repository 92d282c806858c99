#include "quorvel/shared/widgets/drive_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QVarLengthArray>

#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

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

void drawCenterDistanceText(QPainter& p, QSizeF size, const DriveDrawingLayout& layout,
                            const DrivePainterInput& in) {
  const QString value = formatDouble(in.geometry.centerDistance) + QStringLiteral(" ") +
                        QString::fromLatin1(unitText(in.geometry.centerDistanceUnit).data());
  const QString caption = QStringLiteral("Center Distance");
  const QFont valueFont = fontOf(16, 500);
  const QFont captionFont = fontOf(12, 400);
  const QFontMetricsF valueMetrics(valueFont);
  const QFontMetricsF captionMetrics(captionFont);
  const TextExtent valueExtent{valueMetrics.horizontalAdvance(value), valueMetrics.height()};
  const TextExtent captionExtent{captionMetrics.horizontalAdvance(caption),
                                 captionMetrics.height()};
  const CenterDistanceLabel label =
      placeCenterDistanceLabel(layout, valueExtent, captionExtent, size.height());
  if (!label.shown) return;
  const auto boxAt = [](DrawPoint c, TextExtent e) {
    return QRectF(c.x - e.width / 2 - 1, c.y - e.height / 2, e.width + 2, e.height);
  };
  p.setPen(Qt::black);
  p.setFont(valueFont);
  p.drawText(boxAt(label.valueCentre, valueExtent), Qt::AlignCenter, value);
  p.setPen(QColor(0x75, 0x75, 0x75));
  p.setFont(captionFont);
  p.drawText(boxAt(label.captionCentre, captionExtent), Qt::AlignCenter, caption);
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

// The soft shadow is three widening strokes of fading black, offset 2 downwards. The drawing's
// ground is white, so each band is drawn in the opaque grey that the translucent black gives over
// white: the raster engine fills translucent wide strokes far more slowly than opaque ones.
void drawBelt(QPainter& p, const DriveDrawingLayout& layout) {
  const QPainterPath path = beltPath(layout);
  const QPainterPath shadow = path.translated(0, 2);
  double clear = 1;  // share of white left under the bands drawn so far
  std::array<int, 4> grey{};
  for (int i = 3; i >= 1; --i) {
    clear *= 1 - (51 / i) / 255.0;
    grey[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(255 * clear));
  }
  for (int i = 3; i >= 1; --i) {
    const int g = grey[static_cast<std::size_t>(i)];
    p.setPen(QPen(QColor(g, g, g), 5 + 2 * i, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shadow);
  }
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(path);
}

// The pulley's face: grey 0xBDBDBD at alpha 204, 128 and 51 at 0.1, 0.5 and 0.9 of the radius,
// as a premultiplied pixel.
QRgb faceColourAt(double t) {
  constexpr double kStops[3] = {0.1, 0.5, 0.9};
  constexpr double kAlphas[3] = {204, 128, 51};
  double alpha = kAlphas[0];
  if (t >= kStops[2]) {
    alpha = kAlphas[2];
  } else if (t > kStops[0]) {
    const int i = t < kStops[1] ? 0 : 1;
    const double u = (t - kStops[i]) / (kStops[i + 1] - kStops[i]);
    alpha = kAlphas[i] + u * (kAlphas[i + 1] - kAlphas[i]);
  }
  return qPremultiply(qRgba(0xBD, 0xBD, 0xBD, static_cast<int>(std::lround(alpha))));
}

// The radial face of a pulley, computed per device pixel into an image and blitted: the raster
// engine's gradient fill hands its spans to a thread pool and waits for it, which costs more
// than the fill on a busy machine. The face's edge lies under the rim, which is stroked over
// it, so its pixels need no antialiasing. Returns false where the painter's transform is not a
// plain scale and move (the caller then fills with a gradient brush).
bool drawPulleyFace(QPainter& p, QPointF centre, double radius) {
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m11() != t.m22()) return false;
  const double scale = t.m11();
  const QPointF c = t.map(centre);
  const double r = radius * scale;
  const int left = static_cast<int>(std::floor(c.x() - r));
  const int top = static_cast<int>(std::floor(c.y() - r));
  const int side = static_cast<int>(std::ceil(c.x() + r)) - left + 1;
  const int height = static_cast<int>(std::ceil(c.y() + r)) - top + 1;
  if (side <= 0 || height <= 0 || side > 8192 || height > 8192) return false;
  QImage face(side, height, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::transparent);
  static const std::array<QRgb, 1025> table = [] {
    std::array<QRgb, 1025> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = faceColourAt(i / 1024.0);
    return colours;
  }();
  const double toIndex = 1024 / r;
  for (int y = 0; y < height; ++y) {
    const double dy = top + y + 0.5 - c.y();
    const double reach = r * r - dy * dy;
    if (reach < 0) continue;
    // Only the pixels of this row inside the circle.
    const double half = std::sqrt(reach);
    const int from = std::max(0, static_cast<int>(std::ceil(c.x() - half - 0.5)) - left);
    const int to = std::min(side - 1, static_cast<int>(std::floor(c.x() + half - 0.5)) - left);
    auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
    for (int x = from; x <= to; ++x) {
      const double dx = left + x + 0.5 - c.x();
      const auto index = static_cast<std::size_t>(std::sqrt(dx * dx + dy * dy) * toIndex + 0.5);
      line[x] = table[std::min<std::size_t>(index, 1024)];
    }
  }
  // One image pixel per device pixel, its corner on a device pixel's corner.
  face.setDevicePixelRatio(scale);
  p.drawImage(t.inverted().map(QPointF(left, top)), face);
  return true;
}

void drawPulley(QPainter& p, const DrawnPulley& pulley, const DrivePainterInput& in) {
  const QPointF c = pt(pulley.centre);
  const double r = pulley.radius;
  if (!(r > 0)) return;
  const bool collision = in.geometry.hasCollision;
  if (collision) {
    p.setBrush(in.errorColor);
  } else if (drawPulleyFace(p, c, r)) {
    p.setBrush(Qt::NoBrush);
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
  QVarLengthArray<QLineF, 128> lines;
  for (const auto& dash : dottedDashes(segment)) lines.append(QLineF(pt(dash.from), pt(dash.to)));
  p.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

QFont speedCaptionFont(double imageScaleFactor) {
  return fontOf(drawingLabelSize(12, imageScaleFactor), 400);
}

QFont speedValueFont(double imageScaleFactor) {
  return fontOf(drawingLabelSize(16, imageScaleFactor), 500);
}

void drawRpmLabel(QPainter& p, DrawPoint speedAt, DrawPoint labelAt, double speed,
                  const QString& caption, double imageScaleFactor) {
  const QString value = QString::fromStdString(wholeText(std::isfinite(speed) ? speed : 0));
  p.setPen(Qt::black);
  p.setFont(speedValueFont(imageScaleFactor));
  p.drawText(QRectF(speedAt.x - 100, speedAt.y - 4, 200, 30), Qt::AlignHCenter | Qt::AlignTop,
             value);
  p.setPen(QColor(0x75, 0x75, 0x75));
  p.setFont(speedCaptionFont(imageScaleFactor));
  p.drawText(QRectF(labelAt.x - 100, labelAt.y, 200, 30), Qt::AlignHCenter | Qt::AlignTop, caption);
}

}  // namespace

double drawingLabelSize(double baseSize, double imageScaleFactor) {
  return std::max(scaledFontSize(baseSize, imageScaleFactor), kMinDrawingLabelSize);
}

bool DrivePainterInput::operator==(const DrivePainterInput& o) const {
  const auto& a = geometry;
  const auto& b = o.geometry;
  return driveRSpeed == o.driveRSpeed && driveNSpeed == o.driveNSpeed &&
         primaryColor == o.primaryColor && errorColor == o.errorColor &&
         a.driveRDiameter == b.driveRDiameter && a.driveNDiameter == b.driveNDiameter &&
         a.centerDistance == b.centerDistance && a.centerDistanceUnit == b.centerDistanceUnit &&
         a.hasCollision == b.hasCollision && a.isDriveNAdjustable == b.isDriveNAdjustable &&
         a.imageScaleFactor == b.imageScaleFactor;
}

void DrivePainter::paint(QPainter& p, QSizeF size, const DrivePainterInput& in) {
  p.save();
  // The drawing's ground: the shadow and the pulley faces are mixed onto white.
  p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  DriveDrawingLayout layout = layoutDriveDrawing(in.geometry, size.width(), size.height());
  // The caption goes under its value, however far the legible floor grew the value.
  const double valueHeight = QFontMetricsF(speedValueFont(in.geometry.imageScaleFactor)).height();
  for (auto [speed, caption] : {std::pair{&layout.driveRSpeedPoint, &layout.driveRLabelPoint},
                                std::pair{&layout.driveNSpeedPoint, &layout.driveNLabelPoint}}) {
    caption->y = std::max(caption->y, speed->y - 4 + valueHeight);
  }
  fitSpeedLabels(layout, QFontMetricsF(speedCaptionFont(in.geometry.imageScaleFactor)).height(),
                 size.height());
  if (layout.invalidConfig) {
    drawErrorText(p, size);
    p.restore();
    return;
  }
  if (layout.showCenterDistance) drawCenterDistanceText(p, size, layout, in);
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
                 QStringLiteral("DriveR RPM"), isf);
    drawRpmLabel(p, layout.driveNSpeedPoint, layout.driveNLabelPoint, in.driveNSpeed,
                 QStringLiteral("DriveN RPM"), isf);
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
  // A value that is not a number never equals itself: such an input is always drawn afresh.
  if (_frameCurrent && input == _input) return;
  _input = input;
  _frameCurrent = false;
  update();
}

QImage DriveLayout::capture() const {
  QImage image(size(), QImage::Format_ARGB32);
  image.setDevicePixelRatio(1);
  QPainter painter(&image);
  DrivePainter::paint(painter, QSizeF(size()), _input);
  return image;
}

void DriveLayout::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (!_frameCurrent || _frame.size() != pixels || _frame.devicePixelRatio() != ratio) {
    _frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    _frame.setDevicePixelRatio(ratio);
    QPainter framePainter(&_frame);
    DrivePainter::paint(framePainter, QSizeF(size()), _input);
    _frameCurrent = true;
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), _frame);
}

}  // namespace quorvel
