/*
 * Works out where to draw a two-pulley drive inside a w by h area. The input is checked, the
 * extent of the drive is measured in millimetres and one scale is chosen; circles, belt, arrow,
 * guides and labels are then placed from it. Input that contradicts itself gives a layout marked
 * invalidConfig. Colliding pulleys get circles and an arrow, but no belt or guides.
 */
#include "drive_design/models/drive_drawing_geometry.h"

#include <algorithm>
#include <cmath>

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

// Zero sizes pass here; if all of them are zero, the extent test in the layout rejects the drive.
bool drawable(const DriveDrawingInput& in, double w, double h) {
  const bool finite = std::isfinite(in.driveRDiameter) && std::isfinite(in.driveNDiameter) &&
                      std::isfinite(in.centerDistance) && std::isfinite(w) && std::isfinite(h);
  return finite && in.driveRDiameter >= 0 && in.driveNDiameter >= 0 && in.centerDistance >= 0 &&
         w > 0 && h > 0;
}

// The arrow shrinks as value grows: up to 400 it is 0.8 of the radius, at 800 it is 0.4, and it
// never falls below 0.3. Zero is handled apart to avoid the division.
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

// The tangent points lie at theta plus and minus alpha, where cos alpha is (r1 - r2) / d; equal
// radii give 90 degrees and parallel runs. Both belt circles grow by the same offset, so the
// difference, and with it alpha, still holds.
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
  // The signs make each arc take the outer side of its pulley. For equal pulleys side by side, -90
  // - 90 = -180 degrees becomes +180 for the first, while the second keeps -180.
  double sweep1 = angleAbout(c1, p2) - angleAbout(c1, p1);
  if (sweep1 < 0) sweep1 += 2 * kPi;
  double sweep2 = angleAbout(c2, p4) - angleAbout(c2, p3);
  if (sweep2 > 0) sweep2 -= 2 * kPi;
  out.beltArcs = {{c1, big1, angleAbout(c1, p1), sweep1}, {c2, big2, angleAbout(c2, p3), sweep2}};
  out.showBelt = true;
}

}  // namespace

// A base size of 16 stays between 8 and 35.2, whatever the factor.
double scaledFontSize(double baseSize, double imageScaleFactor) {
  return std::clamp(imageScaleFactor * baseSize, 0.5 * baseSize, 2.2 * baseSize);
}

DriveDrawingLayout layoutDriveDrawing(const DriveDrawingInput& in, double w, double h) {
  DriveDrawingLayout out;
  if (!drawable(in, w, h)) {
    out.invalidConfig = true;
    return out;
  }
  // Only the centre distance is converted, so the diameters have to be in millimetres already.
  const double a = in.centerDistanceInInches ? in.centerDistance * 25.4 : in.centerDistance;
  const double dR = in.driveRDiameter;
  const double dN = in.driveNDiameter;
  const double rR = dR / 2;
  const double rN = dN / 2;

  double f = 0;
  // With one centre inside the other pulley, the extent is that pulley plus any overhang: radii
  // 100 and 60 at distance 80 give 200 + (60 - 20) = 240.
  if (a < rR) {
    f = dR + std::max(0.0, rN - (rR - a));
  } else if (a < rN) {
    f = dN + std::max(0.0, rR - (rN - a));
  } else {
    f = rR + a + rN;
  }
  // The collision flag must agree with the geometry, and pulleys that just touch count as
  // colliding.
  if ((a > rR + rN && in.hasCollision) || (a <= rR + rN && !in.hasCollision) || f <= 0) {
    out.invalidConfig = true;
    return out;
  }

  const double k = std::min(w / f, h / (std::max(dR, dN) + 55));
  // k is the scale that would fill the area; the result stays within 0.4 to 0.8 of it. A k of 2
  // gives 1.6, and a k of 20 gives 8.
  const double s = std::clamp(100 / k, 0.4 * k, 0.8 * k);
  out.scale = s;

  const double y = h / 2;
  // If one pulley lies wholly inside the other, both are drawn at the middle, even when their
  // centres differ.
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
    // Without a collision f is rR + a + rN, so this is the space between the rims: radii 50 and 30
    // at 200 leave 280 - 160 = 120 before scaling.
    out.centerDistanceGap = (f - dR - dN) * s;
    placeBelt(out);
  }
  if (in.isDriveNAdjustable) {
    placeArrow(out.driveN, false, in.centerDistance);
  } else {
    placeArrow(out.driveR, true, in.centerDistance);
  }
  if (in.hasCollision) return out;

  out.showGuides = true;
  const double m = std::max(rR, rN) * s;
  // Measured from the larger radius so that both guides end level. This cap and the one on e take
  // hold from a factor of 0.8.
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

std::vector<DrawSegment> dottedDashes(const DrawSegment& segment) {
  std::vector<DrawSegment> dashes;
  const double dx = segment.to.x - segment.from.x;
  const double dy = segment.to.y - segment.from.y;
  const double length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length is caught as well; a zero length would divide by
  // zero below.
  if (!(length > 0) || !std::isfinite(length)) return dashes;
  const double ux = dx / length;
  const double uy = dy / length;
  // Dashes of 4 alternate with gaps of 4, and the last is cut at the end: a length of 10 gives 0
  // to 4 and 8 to 10.
  for (double start = 0; start < length; start += 8) {
    const double end = std::min(start + 4, length);
    dashes.push_back({{segment.from.x + ux * start, segment.from.y + uy * start},
                      {segment.from.x + ux * end, segment.from.y + uy * end}});
  }
  return dashes;
}

}  // namespace quorvel
