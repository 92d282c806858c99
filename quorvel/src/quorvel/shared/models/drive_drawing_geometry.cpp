#include "quorvel/shared/models/drive_drawing_geometry.h"

#include <algorithm>
#include <cmath>

#include "quorvel/shared/units.h"

namespace quorvel {

namespace {

constexpr double kBeltOffset = 5;
constexpr double kArrowHead = 10;
const double kPi = std::acos(-1.0);

DrawPoint onCircle(DrawPoint c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

double angleAbout(DrawPoint c, DrawPoint p) {
  return std::atan2(p.y - c.y, p.x - c.x);
}

bool drawable(const DriveDrawingInput& in, double w, double h) {
  const bool finite = std::isfinite(in.driveRDiameter) && std::isfinite(in.driveNDiameter) &&
                      std::isfinite(in.centerDistance) && std::isfinite(w) && std::isfinite(h);
  return finite && in.driveRDiameter >= 0 && in.driveNDiameter >= 0 && in.centerDistance >= 0 &&
         w > 0 && h > 0;
}

void placeArrow(DrawnPulley& p, bool pointsLeft, double value) {
  const double r = p.radius;
  double length = value == 0 || !std::isfinite(value) ? 0.8 * r : (400 / value) * 0.8 * r;
  length = std::clamp(length, 0.3 * r, 0.8 * r);
  const DrawPoint c = p.centre;
  const DrawPoint tip{pointsLeft ? c.x - length : c.x + length, c.y};
  const double back = pointsLeft ? kArrowHead * std::cos(kPi / 6) : -kArrowHead * std::cos(kPi / 6);
  const double rise = kArrowHead * std::sin(kPi / 6);
  p.arrow = true;
  p.shaft = {c, tip};
  p.headUpper = {tip, {tip.x + back, tip.y - rise}};
  p.headLower = {tip, {tip.x + back, tip.y + rise}};
}

void placeBelt(DriveDrawingLayout& out) {
  const DrawPoint c1 = out.driveR.centre;
  const DrawPoint c2 = out.driveN.centre;
  const double r1 = out.driveR.radius;
  const double r2 = out.driveN.radius;
  const double d = std::hypot(c2.x - c1.x, c2.y - c1.y);
  if (d < r1 + r2 || d <= 0) return;
  const double theta = std::atan2(c2.y - c1.y, c2.x - c1.x);
  // Rounding can push the ratio just past 1; acos would give NaN there.
  const double alpha = std::acos(std::clamp((r1 - r2) / d, -1.0, 1.0));
  const double big1 = r1 + kBeltOffset;
  const double big2 = r2 + kBeltOffset;
  const DrawPoint p1 = onCircle(c1, big1, theta + alpha);
  const DrawPoint p2 = onCircle(c1, big1, theta - alpha);
  const DrawPoint p3 = onCircle(c2, big2, theta + alpha);
  const DrawPoint p4 = onCircle(c2, big2, theta - alpha);
  out.beltRuns = {{p1, p3}, {p2, p4}};
  double sweep1 = angleAbout(c1, p2) - angleAbout(c1, p1);
  if (sweep1 < 0) sweep1 += 2 * kPi;
  double sweep2 = angleAbout(c2, p4) - angleAbout(c2, p3);
  if (sweep2 > 0) sweep2 -= 2 * kPi;
  out.beltArcs = {{c1, big1, angleAbout(c1, p1), sweep1}, {c2, big2, angleAbout(c2, p3), sweep2}};
  out.showBelt = true;
}

// Air between the centre-distance text and the belt's centre line (its pen and shadow reach about
// 4 units) and between the text and a pulley's edge (the rim pen reaches 2).
constexpr double kBeltClearance = 7;
constexpr double kPulleyClearance = 3;
constexpr double kLineOffset = 15;

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

Box boxAround(DrawPoint c, TextExtent e) {
  return {c.x - e.width / 2, c.y - e.height / 2, c.x + e.width / 2, c.y + e.height / 2};
}

double pointBoxDistance(DrawPoint p, const Box& b) {
  const double dx = std::max({b.left - p.x, 0.0, p.x - b.right});
  const double dy = std::max({b.top - p.y, 0.0, p.y - b.bottom});
  return std::hypot(dx, dy);
}

double pointSegmentDistance(DrawPoint p, const DrawSegment& s) {
  const double dx = s.to.x - s.from.x;
  const double dy = s.to.y - s.from.y;
  const double lengthSq = dx * dx + dy * dy;
  double t = lengthSq > 0 ? ((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / lengthSq : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.from.x + t * dx), p.y - (s.from.y + t * dy));
}

// Whether the segment passes through the box (clipped against both slabs).
bool segmentCrossesBox(const DrawSegment& s, const Box& b) {
  double t0 = 0;
  double t1 = 1;
  const double d[2] = {s.to.x - s.from.x, s.to.y - s.from.y};
  const double lo[2] = {b.left - s.from.x, b.top - s.from.y};
  const double hi[2] = {b.right - s.from.x, b.bottom - s.from.y};
  for (int i = 0; i < 2; ++i) {
    if (d[i] == 0) {
      if (lo[i] > 0 || hi[i] < 0) return false;
      continue;
    }
    double a = lo[i] / d[i];
    double c = hi[i] / d[i];
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  return true;
}

double segmentBoxDistance(const DrawSegment& s, const Box& b) {
  if (segmentCrossesBox(s, b)) return 0;
  double best = std::min(pointBoxDistance(s.from, b), pointBoxDistance(s.to, b));
  for (const DrawPoint corner : {DrawPoint{b.left, b.top}, DrawPoint{b.right, b.top},
                                 DrawPoint{b.left, b.bottom}, DrawPoint{b.right, b.bottom}}) {
    best = std::min(best, pointSegmentDistance(corner, s));
  }
  return best;
}

bool boxIsClear(const DriveDrawingLayout& layout, const Box& b, double canvasHeight) {
  if (!(b.top >= 0 && b.bottom <= canvasHeight)) return false;
  for (const auto& run : layout.beltRuns) {
    if (segmentBoxDistance(run, b) < kBeltClearance) return false;
  }
  for (const DrawnPulley* p : {&layout.driveR, &layout.driveN}) {
    if (pointBoxDistance(p->centre, b) < p->radius + kPulleyClearance) return false;
  }
  return true;
}

// The run's height at x, held to the run's own ends.
double runYAt(const DrawSegment& run, double x) {
  const double dx = run.to.x - run.from.x;
  if (dx == 0) return std::min(run.from.y, run.to.y);
  const double t = std::clamp((x - run.from.x) / dx, 0.0, 1.0);
  return run.from.y + t * (run.to.y - run.from.y);
}

}  // namespace

CenterDistanceLabel placeCenterDistanceLabel(const DriveDrawingLayout& layout, TextExtent value,
                                             TextExtent caption, double canvasHeight) {
  CenterDistanceLabel label;
  const double gap = layout.centerDistanceGap;
  if (!layout.showCenterDistance) return label;
  const DrawPoint m = layout.centerDistancePoint;
  const auto fits = [&](double valueY, double captionY) {
    const Box v = boxAround({m.x, valueY}, value);
    const Box c = boxAround({m.x, captionY}, caption);
    if (boxIsClear(layout, v, canvasHeight) && boxIsClear(layout, c, canvasHeight)) {
      label = {true, {m.x, valueY}, {m.x, captionY}};
      return true;
    }
    return false;
  };
  // Between the pulleys only where both lines fit the gap; else above the upper run.
  const bool inGap = value.width <= gap && caption.width <= gap;
  if (inGap && fits(m.y - kLineOffset, m.y + kLineOffset)) return label;
  if (layout.beltRuns.size() != 2) return label;

  // Above the upper run, clear of it across the text's width. (Below the lower run there is
  // never more room: the drawing is symmetric about the centre line and the speed labels sit
  // there.) Off the centre line no guide runs between the two lines: they are stacked closely.
  const double half = std::max(value.width, caption.width) / 2;
  const DrawSegment& upper = runYAt(layout.beltRuns[0], m.x) < runYAt(layout.beltRuns[1], m.x)
                                 ? layout.beltRuns[0]
                                 : layout.beltRuns[1];
  const double runTop = std::min(runYAt(upper, m.x - half), runYAt(upper, m.x + half));
  // Along a sloping run the clear distance, measured square to the run, needs a taller gap.
  const double slope =
      (upper.to.y - upper.from.y) / std::max(1e-9, std::abs(upper.to.x - upper.from.x));
  const double captionY =
      runTop - kBeltClearance * std::sqrt(1 + slope * slope) - 0.5 - caption.height / 2;
  fits(captionY - (value.height + caption.height) / 2 - 2, captionY);
  return label;
}

double scaledFontSize(double baseSize, double imageScaleFactor) {
  return std::clamp(imageScaleFactor * baseSize, 0.5 * baseSize, 2.2 * baseSize);
}

DriveDrawingLayout layoutDriveDrawing(const DriveDrawingInput& in, double w, double h) {
  DriveDrawingLayout out;
  if (!drawable(in, w, h)) {
    out.invalidConfig = true;
    return out;
  }
  const double a = toMillimetres(in.centerDistanceUnit, in.centerDistance);
  const double dR = in.driveRDiameter;
  const double dN = in.driveNDiameter;
  const double rR = dR / 2;
  const double rN = dN / 2;

  double f = 0;
  if (a < rR) {
    f = dR + std::max(0.0, rN - (rR - a));
  } else if (a < rN) {
    f = dN + std::max(0.0, rR - (rN - a));
  } else {
    f = rR + a + rN;
  }
  if ((a > rR + rN && in.hasCollision) || (a <= rR + rN && !in.hasCollision) || f <= 0) {
    out.invalidConfig = true;
    return out;
  }

  const double k = std::min(w / f, h / (std::max(dR, dN) + 55));
  const double s = std::clamp(100 / k, 0.4 * k, 0.8 * k);
  out.scale = s;

  const double y = h / 2;
  const bool nested = (rR > rN && rR >= a + rN) || (rN > rR && rN >= a + rR);
  double xR = w / 2;
  double xN = w / 2;
  if (!nested) {
    xR = (w - f * s) / 2 + rR * s;
    xN = xR + a * s;
  }
  out.driveR.centre = {xR, y};
  out.driveR.radius = rR * s;
  out.driveN.centre = {xN, y};
  out.driveN.radius = rN * s;

  if (!in.hasCollision) {
    out.showCenterDistance = true;
    out.centerDistancePoint = {(xR + rR * s + xN - rN * s) / 2, y};
    out.centerDistanceGap = (f - dR - dN) * s;
    placeBelt(out);
  }
  // The arrow's length follows the distance in millimetres, whatever unit the text shows.
  if (in.isDriveNAdjustable) {
    placeArrow(out.driveN, false, a);
  } else {
    placeArrow(out.driveR, true, a);
  }
  if (in.hasCollision) return out;

  out.showGuides = true;
  const double m = std::max(rR, rN) * s;
  const double guide = m + std::min(50 * in.imageScaleFactor, 40.0);
  out.verticalGuides = {{out.driveR.centre, {xR, y + guide}}, {out.driveN.centre, {xN, y + guide}}};
  out.horizontalGuide = {out.driveR.centre, out.driveN.centre};
  const double e = std::min(70 * in.imageScaleFactor, 56.0);
  const double labelDrop = scaledFontSize(16, in.imageScaleFactor);
  out.driveRSpeedPoint = {xR, y + m + e};
  out.driveRLabelPoint = {xR, y + m + e + labelDrop};
  out.driveNSpeedPoint = {xN, y + m + e};
  out.driveNLabelPoint = {xN, y + m + e + labelDrop};
  return out;
}

void fitSpeedLabels(DriveDrawingLayout& layout, double captionHeight, double canvasHeight) {
  if (!layout.showGuides) return;
  for (auto [speed, caption] : {std::pair{&layout.driveRSpeedPoint, &layout.driveRLabelPoint},
                                std::pair{&layout.driveNSpeedPoint, &layout.driveNLabelPoint}}) {
    const double lift = std::max(0.0, caption->y + captionHeight - canvasHeight);
    speed->y -= lift;
    caption->y -= lift;
  }
  constexpr double kGuideAir = 3;
  const double speedTops[2] = {layout.driveRSpeedPoint.y - 4, layout.driveNSpeedPoint.y - 4};
  for (std::size_t i = 0; i < layout.verticalGuides.size() && i < 2; ++i) {
    DrawSegment& guide = layout.verticalGuides[i];
    guide.to.y = std::max(guide.from.y, std::min(guide.to.y, speedTops[i] - kGuideAir));
  }
}

std::vector<DrawSegment> dottedDashes(const DrawSegment& segment) {
  std::vector<DrawSegment> dashes;
  const double dx = segment.to.x - segment.from.x;
  const double dy = segment.to.y - segment.from.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return dashes;
  const double ux = dx / length;
  const double uy = dy / length;
  for (double start = 0; start < length; start += 8) {
    const double end = std::min(start + 4, length);
    dashes.push_back({{segment.from.x + ux * start, segment.from.y + uy * start},
                      {segment.from.x + ux * end, segment.from.y + uy * end}});
  }
  return dashes;
}

}  // namespace quorvel
