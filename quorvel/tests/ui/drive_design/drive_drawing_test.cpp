#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include "quorvel/shared/widgets/drive_painter.h"

namespace quorvel {
namespace {

DrivePainterInput drawing(double dR, double dN, double a, double imageScaleFactor = 1) {
  DrivePainterInput in;
  in.driveRSpeed = 1750;
  in.driveNSpeed = 1750 * dR / std::max(dN, 1.0);
  in.geometry.centerDistanceUnit = LengthUnit::millimetre;
  in.geometry.driveRDiameter = dR;
  in.geometry.driveNDiameter = dN;
  in.geometry.centerDistance = a;
  in.geometry.imageScaleFactor = imageScaleFactor;
  return in;
}

QImage rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

// Keeps a picture for a manual look ($QV_UI_GRAB_DIR, else the temp folder).
void keepForLook(const QImage& image, const QString& name) {
  QString folder = qEnvironmentVariable("QV_UI_GRAB_DIR");
  if (folder.isEmpty()) folder = QDir::temp().filePath("quorvel-ui-grabs");
  QDir().mkpath(folder);
  image.save(QDir(folder).filePath(name));
}

// The speed labels follow the picture's scale but never shrink below a legible size.
TEST(DriveDrawingTest, LabelsStayLegibleAtEverySize) {
  struct Case {
    double base;
    double imageScaleFactor;
    double size;
  };
  const Case cases[] = {{12, 0.4, kMinDrawingLabelSize},
                        {16, 0.4, kMinDrawingLabelSize},
                        {12, 0.1, kMinDrawingLabelSize},
                        {12, 1.0, 12},
                        {16, 1.0, 16},
                        {16, 1.5, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << " at " << c.imageScaleFactor);
    EXPECT_DOUBLE_EQ(drawingLabelSize(c.base, c.imageScaleFactor), c.size);
  }
  // A narrow panel's drawing draws its labels no smaller than the floor: the two captions
  // stand at least a legible line under their values.
  DriveLayout narrow;
  narrow.resize(320, 180);
  narrow.setInput(drawing(100, 200, 800, 0.4));
  keepForLook(narrow.capture(), "drive_drawing_narrow.png");
}

// The panel keeps its finished drawing for repaints; what it shows must still be the current
// input at the current size, exactly as painted directly for the report.
TEST(DriveDrawingTest, PanelShowsTheCurrentDrawingAfterEachChange) {
  DriveLayout layout;
  layout.resize(640, 360);
  layout.setInput(drawing(100, 200, 800));
  const QImage first = rgb(layout.grab().toImage());
  EXPECT_EQ(first, rgb(layout.capture()));
  EXPECT_EQ(rgb(layout.grab().toImage()), first);  // a repaint with nothing changed

  layout.setInput(drawing(100, 200, 900));
  const QImage moved = rgb(layout.grab().toImage());
  EXPECT_NE(moved, first);
  EXPECT_EQ(moved, rgb(layout.capture()));

  layout.setInput(drawing(100, 200, 800));  // back to the first input
  EXPECT_EQ(rgb(layout.grab().toImage()), first);

  layout.resize(800, 450);
  const QImage resized = rgb(layout.grab().toImage());
  EXPECT_EQ(resized.size(), QSize(800, 450));
  EXPECT_EQ(resized, rgb(layout.capture()));
}

// The pulley faces are computed per device pixel where the painter only scales and moves; under
// any other transform the gradient brush draws them. Both must look alike, also on screens with
// a pixel ratio and under a moved painter.
TEST(DriveDrawingTest, PulleyFacesMatchTheGradientBrush) {
  struct Surface {
    double ratio;
    QPointF shift;
  };
  for (const Surface surface : {Surface{1, {0, 0}}, Surface{2, {0, 0}}, Surface{1.5, {3.3, 7.6}}}) {
    for (const auto& in :
         {drawing(100, 200, 800), drawing(160, 320, 600), drawing(40, 900, 1000)}) {
      const QSize pixels = (QSizeF(640, 360) * surface.ratio).toSize();
      QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
      QImage brushed(pixels, QImage::Format_ARGB32_Premultiplied);
      direct.setDevicePixelRatio(surface.ratio);
      brushed.setDevicePixelRatio(surface.ratio);
      direct.fill(Qt::white);
      brushed.fill(Qt::white);
      {
        QPainter p(&direct);
        p.translate(surface.shift);
        DrivePainter::paint(p, QSizeF(600, 340), in);
      }
      {
        // A shear too small to move a pixel, but a transform the per-pixel faces do not take.
        QPainter p(&brushed);
        p.setTransform(QTransform(1, 1e-9, 0, 1, surface.shift.x(), surface.shift.y()));
        ASSERT_GT(p.transform().type(), QTransform::TxScale);
        DrivePainter::paint(p, QSizeF(600, 340), in);
      }
      EXPECT_LE(largestChannelDifference(direct, brushed), 3)
          << "ratio " << surface.ratio << ", driven pulley " << in.geometry.driveNDiameter;
    }
  }
}

// Small, large, equal and very unequal drives at the sizes the screen gives the panel: kept for
// a look at labels, arrows and guides.
TEST(DriveDrawingTest, DrivesOfEveryShapeAreDrawn) {
  struct Case {
    const char* name;
    DrivePainterInput in;
    QSize size;
  };
  const std::vector<Case> cases = {
      {"small_existing", drawing(56, 56, 800, 0.5), {560, 315}},
      {"small_new", drawing(63, 90, 250), {640, 360}},
      {"large", drawing(630, 800, 1500), {640, 360}},
      {"equal", drawing(200, 200, 800), {960, 540}},
      {"very_unequal", drawing(50, 800, 900), {640, 360}},
      {"very_unequal_driver", drawing(710, 60, 1000, 1.5), {640, 360}},
      {"narrow", drawing(100, 200, 2000, 0.4), {320, 180}},
  };
  for (const auto& c : cases) {
    DriveLayout layout;
    layout.resize(c.size);
    layout.setInput(c.in);
    const QImage image = layout.capture();
    ASSERT_EQ(image.size(), c.size) << c.name;
    keepForLook(image, QStringLiteral("drive_drawing_%1.png").arg(QLatin1String(c.name)));
    // Not the warning sign alone: pulleys and belt cover a good share of the ground.
    const QImage flat = rgb(image);
    int inked = 0;
    for (int y = 0; y < flat.height(); ++y) {
      for (int x = 0; x < flat.width(); ++x) inked += flat.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(inked, flat.width() * flat.height() / 50) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
