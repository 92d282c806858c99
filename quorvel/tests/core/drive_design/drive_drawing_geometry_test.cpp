/*
 * Checks the numbers behind the drive drawing without painting anything. A DriveDrawingInput and a
 * canvas size go through layoutDriveDrawing, and the layout that comes back is compared with
 * values worked out by hand or from plane geometry. Two later steps build on that layout:
 * placeCenterDistanceLabel reads it to find a place for the centre-distance text, and
 * fitSpeedLabels changes it in place when the canvas is short. Drawing y grows downwards, so a
 * smaller y is higher on the canvas. The tests share no state.
 */
#include "quorvel/shared/models/drive_drawing_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

// Fields not set here keep the defaults of DriveDrawingInput, and the tests lean on them: the
// distance counts as millimetres and driveN is the adjustable pulley.
DriveDrawingInput drive(double dR, double dN, double a, bool collision = false) {
  DriveDrawingInput in;
  in.driveRDiameter = dR;
  in.driveNDiameter = dN;
  in.centerDistance = a;
  in.hasCollision = collision;
  return in;
}

// A layout is invalid when the collision flag disagrees with the geometry. Pulleys overlap when
// the centre distance is at most half the sum of the diameters. For 100 and 200 that limit is 150,
// so 120 needs the flag, 400 must not have it, and exactly 150 already counts as overlap. With no
// diameters the limit is 0, so a distance of 0 is refused and 500 is accepted.
TEST(DriveDrawingGeometry, ConsistencyCheckDecidesTheWarningSign) {
  struct Case {
    const char* name;
    DriveDrawingInput in;
    bool invalid;
  };
  // Ordered comparisons with NaN are false, so a NaN distance would pass for "not overlapping"
  // unless it is tested separately. The negative diameter is a similar trap: -100 and 200 give a
  // limit of 50, far below 400, and would look like pulleys set well apart.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"apart, no collision", drive(100, 200, 400), false},
      {"apart, collision flag", drive(100, 200, 400, true), true},
      {"overlapping, collision flag", drive(100, 200, 120, true), false},
      {"overlapping, no collision flag", drive(100, 200, 120), true},
      {"touching counts as overlapping", drive(100, 200, 150), true},
      {"no model, no distance", drive(0, 0, 0), true},
      {"no model, positive distance", drive(0, 0, 500), false},
      {"negative distance", drive(100, 200, -400), true},
      {"not-a-number distance", drive(100, 200, nan), true},
      {"infinite diameter", drive(inf, 200, 400), true},
      {"negative diameter", drive(-100, 200, 400), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layoutDriveDrawing(c.in, 800, 450).invalidConfig, c.invalid) << c.name;
  }
}

// Each row lands in a different part of the scale rule. At k = 10, 100 / k = 10 is cut to 0.8 k =
// 8. At k = 12, 8.33 lies between 4.8 and 9.6 and is used as it is. At k = 16, 6.25 is raised to
// 0.4 k = 6.4. In the last row 310 / 155 = 2 is smaller than 8000 / 500 = 16, so the height sets
// k.
TEST(DriveDrawingGeometry, ScaleRegions) {
  // k = min(w / f, h / (max d + 55)); s = 100 / k held within [0.4 k, 0.8 k].
  struct Case {
    double w, h;
    double expectedScale;
  };
  // f = 50 + 400 + 50 = 500, max d + 55 = 155.
  const std::vector<Case> cases = {
      {5000, 5000, 0.8 * 10},    // k = 10, k^2 < 125
      {6000, 6000, 100.0 / 12},  // k = 12, 125 <= k^2 <= 250
      {8000, 8000, 0.4 * 16},    // k = 16, k^2 > 250
      {8000, 155 * 2, 0.8 * 2},  // the height term decides
  };
  for (const auto& c : cases) {
    const auto layout = layoutDriveDrawing(drive(100, 100, 400), c.w, c.h);
    ASSERT_FALSE(layout.invalidConfig);
    EXPECT_NEAR(layout.scale, c.expectedScale, 1e-12) << c.w << "x" << c.h;
  }
}

TEST(DriveDrawingGeometry, CentresAndCentreDistanceGap) {
  // Here k = min(800 / 550, 450 / 255) = 1.4545 and the scale is 0.8 k = 1.1636. The drawing is
  // then 550 s = 640 wide, which leaves 80 on either side.
  const auto l = layoutDriveDrawing(drive(100, 200, 400), 800, 450);
  const double s = l.scale;
  EXPECT_DOUBLE_EQ(l.driveR.centre.y, 225);
  EXPECT_NEAR(l.driveN.centre.x - l.driveR.centre.x, 400 * s, 1e-9);
  // The drawing is centred: f = 50 + 400 + 100.
  EXPECT_NEAR(l.driveR.centre.x - 50 * s, (800 - 550 * s) / 2, 1e-9);
  // The gap is the part of the centre distance between the facing rims: 400 - 50 - 100 = 250
  // before scaling. The text point is the middle of this gap, which differs from the midpoint of
  // the two centres as soon as the pulleys differ in size.
  EXPECT_NEAR(l.centerDistanceGap, 250 * s, 1e-9);
  EXPECT_NEAR(l.centerDistancePoint.x,
              (l.driveR.centre.x + 50 * s + l.driveN.centre.x - 100 * s) / 2, 1e-9);

  // One pulley inside the other: concentric, in the middle of the canvas.
  const auto nested = layoutDriveDrawing(drive(400, 100, 50, true), 800, 450);
  // The distance of 50 is less than the difference of the radii, 200 - 50 = 150, so the small
  // pulley lies wholly inside the large one. That is an overlap too, so the input carries the
  // collision flag; without it the layout would be invalid.
  ASSERT_FALSE(nested.invalidConfig);
  EXPECT_DOUBLE_EQ(nested.driveR.centre.x, 400);
  EXPECT_DOUBLE_EQ(nested.driveN.centre.x, 400);
  EXPECT_FALSE(nested.showBelt);
  EXPECT_FALSE(nested.showCenterDistance);
  EXPECT_FALSE(nested.showGuides);
  EXPECT_TRUE(nested.driveN.arrow);  // the travel arrow is still drawn
}

TEST(DriveDrawingGeometry, BeltRunsAreOuterTangents) {
  // The three inputs cover a larger driveN, a larger driveR, and pulleys of no size, where the
  // belt is still drawn as a loop.
  for (const auto& in : {drive(100, 200, 400), drive(250, 80, 300), drive(0, 0, 500)}) {
    const auto l = layoutDriveDrawing(in, 800, 450);
    ASSERT_TRUE(l.showBelt);
    ASSERT_EQ(l.beltRuns.size(), 2u);
    const DrawPoint c[2] = {l.driveR.centre, l.driveN.centre};
    // The belt line runs 5 outside the rim in canvas units. The offset is not scaled, so a pulley
    // of radius 0 still has a belt radius of 5.
    const double r[2] = {l.driveR.radius + 5, l.driveN.radius + 5};
    for (const auto& run : l.beltRuns) {
      const DrawPoint ends[2] = {run.from, run.to};
      // Both runs go from driveR to driveN, so one index picks the matching end, centre and
      // radius.
      for (int i = 0; i < 2; ++i) {
        const double dx = ends[i].x - c[i].x;
        const double dy = ends[i].y - c[i].y;
        EXPECT_NEAR(std::hypot(dx, dy), r[i], 1e-9);
        // Tangent: the run is perpendicular to the radius at its end.
        const double rx = run.to.x - run.from.x;
        const double ry = run.to.y - run.from.y;
        // Dividing the dot product by both lengths gives the cosine of the angle, which keeps the
        // tolerance independent of the size of the drawing.
        EXPECT_NEAR((dx * rx + dy * ry) / (std::hypot(dx, dy) * std::hypot(rx, ry)), 0, 1e-9);
      }
    }
    // The arcs go round the far sides: together with the runs they close the loop.
    ASSERT_EQ(l.beltArcs.size(), 2u);
    // The arcs turn in opposite directions, hence the subtraction: their sizes add up to a full
    // circle. Equal pulleys give pi each; otherwise the larger pulley has more than pi and the
    // smaller one less by the same amount.
    EXPECT_GT(l.beltArcs[0].sweep, 0);
    EXPECT_LT(l.beltArcs[1].sweep, 0);
    EXPECT_NEAR(l.beltArcs[0].sweep - l.beltArcs[1].sweep, 2 * std::acos(-1.0), 1e-9);
  }
}

// The expected shares follow 0.8 * 400 / distance in millimetres, held at 0.3 from below. 800
// gives 0.4 and 1000 gives 0.32, while 2000 would give 0.16 and comes out as 0.3.
TEST(DriveDrawingGeometry, TravelArrowLengthAndSide) {
  struct Case {
    double value;
    bool inches;
    double expectedShare;  // of the pulley radius
  };
  const std::vector<Case> cases = {
      {800, false, 0.4},
      // 30 in is 762 mm: the length follows the distance, not the unit it is shown in.
      {30, true, 400 / 762.0 * 0.8},
      {2000, false, 0.3},
      {1000, false, 0.32},
      {400, false, 0.8},
  };
  for (const auto& c : cases) {
    auto in = drive(100, 200, c.value);
    in.centerDistanceUnit = c.inches ? LengthUnit::inch : LengthUnit::millimetre;
    const auto l = layoutDriveDrawing(in, 800, 450);
    // A distance of 30 read as millimetres would be under the overlap limit of 150 and make the
    // layout invalid. The inch row therefore also shows that the unit is converted before the
    // consistency check.
    ASSERT_FALSE(l.invalidConfig) << c.value;
    ASSERT_TRUE(l.driveN.arrow);
    EXPECT_FALSE(l.driveR.arrow);
    const double length = l.driveN.shaft.to.x - l.driveN.shaft.from.x;
    EXPECT_NEAR(length, c.expectedShare * l.driveN.radius, 1e-9) << c.value;
    // The head points back at the centre.
    EXPECT_LT(l.driveN.headUpper.to.x, l.driveN.shaft.to.x);
    EXPECT_LT(l.driveN.headUpper.to.y, l.driveN.headLower.to.y);
  }
  // The arrow sits on the adjustable pulley alone and points away from the other pulley. Moving it
  // to driveR therefore reverses the signs checked above.
  auto driverSide = drive(100, 200, 400);
  driverSide.isDriveNAdjustable = false;
  const auto l = layoutDriveDrawing(driverSide, 800, 450);
  ASSERT_TRUE(l.driveR.arrow);
  EXPECT_LT(l.driveR.shaft.to.x, l.driveR.shaft.from.x);  // points left
  EXPECT_GT(l.driveR.headUpper.to.x, l.driveR.shaft.to.x);
}

// The same drive drawn with its centre distance shown in inches or in millimetres is the same
// picture: pulleys, belt and the travel arrow alike.
TEST(DriveDrawingGeometry, TheDrawingDoesNotChangeWithTheUnitShown) {
  // 254, 635, 1270 and 2540 are whole inches, while 400 and 800 leave a rounding error in the
  // division that the tolerances absorb. At 1270 and 2540 the arrow length is at its 0.3 floor.
  for (const double millimetres : {254.0, 400.0, 635.0, 800.0, 1270.0, 2540.0}) {
    SCOPED_TRACE(millimetres);
    auto metric = drive(100, 200, millimetres);
    auto inches = drive(100, 200, millimetres / 25.4);
    inches.centerDistanceUnit = LengthUnit::inch;
    for (const bool driveNAdjustable : {true, false}) {
      metric.isDriveNAdjustable = driveNAdjustable;
      inches.isDriveNAdjustable = driveNAdjustable;
      const auto a = layoutDriveDrawing(metric, 800, 450);
      const auto b = layoutDriveDrawing(inches, 800, 450);
      ASSERT_FALSE(a.invalidConfig);
      ASSERT_FALSE(b.invalidConfig);
      EXPECT_NEAR(a.scale, b.scale, 1e-9);
      // The pointer to member picks the same pulley out of both layouts, so driveR is never
      // compared with driveN.
      for (DrawnPulley DriveDrawingLayout::*pulley :
           {&DriveDrawingLayout::driveR, &DriveDrawingLayout::driveN}) {
        const DrawnPulley& p = a.*pulley;
        const DrawnPulley& q = b.*pulley;
        EXPECT_NEAR(p.centre.x, q.centre.x, 1e-9);
        EXPECT_NEAR(p.radius, q.radius, 1e-9);
        EXPECT_EQ(p.arrow, q.arrow);
        EXPECT_NEAR(p.shaft.to.x, q.shaft.to.x, 1e-9);
        EXPECT_NEAR(p.headUpper.to.x, q.headUpper.to.x, 1e-9);
        EXPECT_NEAR(p.headLower.to.y, q.headLower.to.y, 1e-9);
      }
    }
  }
}

TEST(DriveDrawingGeometry, LabelsAndFonts) {
  // The size is the base times the factor, held within limits: 16 * 0.1 = 1.6 comes out as 8, and
  // 10 * 5 = 50 comes out as 22.
  EXPECT_DOUBLE_EQ(scaledFontSize(16, 1), 16);
  EXPECT_DOUBLE_EQ(scaledFontSize(16, 0.1), 8);
  EXPECT_DOUBLE_EQ(scaledFontSize(10, 5), 22);
  auto in = drive(100, 200, 400);
  in.imageScaleFactor = 1.5;
  const auto l = layoutDriveDrawing(in, 800, 450);
  // This is the scaled radius of the larger pulley, 200 / 2. The driveR texts are measured from it
  // as well, although driveR has a radius of only 50, so they hang below the depth of the large
  // pulley.
  const double m = 100 * l.scale;
  EXPECT_NEAR(l.driveRSpeedPoint.y, 225 + m + 56, 1e-9);
  EXPECT_NEAR(l.driveRLabelPoint.y, 225 + m + 56 + 24, 1e-9);
  EXPECT_NEAR(l.verticalGuides[0].to.y, 225 + m + 40, 1e-9);
}

// The centre-distance text never touches the belt or the pulleys and stays on the canvas.
// Checked independently of the placement: points along the drawn belt (runs and arcs) and the
// pulley rims are tested against the text boxes.
TEST(DriveDrawingGeometry, CentreDistanceTextKeepsClearOfBeltAndPulleys) {
  // The text sizes are given, not measured, so the result does not depend on a font. In the middle
  // position the value box reaches 15 + 19 / 2 = 24.5 above the centre line, so the belt must run
  // at least 29.5 from that line to keep the clearance of 5.
  const TextExtent value{62, 19};
  const TextExtent caption{92, 14};
  enum class Where { middle, above, none };
  struct Case {
    const char* name;
    DriveDrawingInput in;
    double w, h;
    Where where;
  };
  // The places follow from scaled sizes. Two 56 pulleys on 560 x 315 get a radius of 14.7, so the
  // belt runs 19.7 from the centre line, through the value box, and the text moves above. With 400
  // pulleys, a distance of 600 leaves a gap of 102.4 for the caption's 92, but 520 leaves only
  // 66.8. On the canvas 50 high, the upper run lies about 14.7 from the top, too little for both
  // texts.
  const std::vector<Case> cases = {
      {"equal pulleys, room between the runs", drive(200, 200, 800), 960, 540, Where::middle},
      {"large pulleys, short gap", drive(400, 400, 600), 640, 360, Where::middle},
      {"small existing drive: the runs pass through the text", drive(56, 56, 800), 560, 315,
       Where::above},
      {"very unequal pulleys, the runs spread apart", drive(50, 800, 900), 640, 360, Where::middle},
      {"unequal small pulleys, a long gap", drive(20, 300, 1500), 640, 360, Where::above},
      {"no model yet: a bare loop", drive(0, 0, 500), 640, 360, Where::above},
      {"too short a canvas for any place", drive(20, 20, 800), 800, 50, Where::none},
      {"gap narrower than the text: above the upper run", drive(400, 400, 520), 640, 360,
       Where::above},
      {"collision", drive(100, 200, 120, true), 640, 360, Where::none},
  };
  const auto clearance = [](const DriveDrawingLayout& l, DrawPoint c, TextExtent e) {
    // Distance from a point to the text box. The part along each axis is 0 while the point lies
    // within the box on that axis, so a point inside the box gives 0.
    const auto distance = [&](DrawPoint p) {
      const double dx = std::max({c.x - e.width / 2 - p.x, 0.0, p.x - c.x - e.width / 2});
      const double dy = std::max({c.y - e.height / 2 - p.y, 0.0, p.y - c.y - e.height / 2});
      return std::hypot(dx, dy);
    };
    double belt = 1e9;
    for (const auto& run : l.beltRuns) {
      for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        belt = std::min(belt, distance({run.from.x + t * (run.to.x - run.from.x),
                                        run.from.y + t * (run.to.y - run.from.y)}));
      }
    }
    for (const auto& arc : l.beltArcs) {
      for (int i = 0; i <= 400; ++i) {
        // The sweep carries its sign, so this follows the arc the way it is drawn for both
        // directions of turning.
        const double a = arc.startAngle + arc.sweep * i / 400.0;
        belt = std::min(belt, distance({arc.centre.x + arc.radius * std::cos(a),
                                        arc.centre.y + arc.radius * std::sin(a)}));
      }
    }
    double rim = 1e9;
    // Taking the radius off the distance to the centre makes the result negative when the box
    // reaches into the pulley, so an overlap cannot pass for a clearance.
    for (const auto& p : {l.driveR, l.driveN}) rim = std::min(rim, distance(p.centre) - p.radius);
    return std::pair{belt, rim};
  };
  for (const auto& c : cases) {
    const auto l = layoutDriveDrawing(c.in, c.w, c.h);
    const auto label = placeCenterDistanceLabel(l, value, caption, c.h);
    ASSERT_EQ(label.shown, c.where != Where::none) << c.name;
    if (!label.shown) continue;
    const double centreLine = l.driveR.centre.y;
    // The middle place is fixed at 15 on either side of the centre line. Above the belt only the
    // order is checked here, value over caption; the clearances below do the rest.
    switch (c.where) {
      case Where::middle:
        EXPECT_DOUBLE_EQ(label.valueCentre.y, centreLine - 15) << c.name;
        EXPECT_DOUBLE_EQ(label.captionCentre.y, centreLine + 15) << c.name;
        break;
      case Where::above:
        EXPECT_LT(label.captionCentre.y, centreLine) << c.name;
        EXPECT_LT(label.valueCentre.y, label.captionCentre.y) << c.name;
        break;
      case Where::none:
        break;
    }
    EXPECT_DOUBLE_EQ(label.valueCentre.x, l.centerDistancePoint.x) << c.name;
    EXPECT_DOUBLE_EQ(label.captionCentre.x, l.centerDistancePoint.x) << c.name;
    for (const auto& [centre, extent] :
         {std::pair{label.valueCentre, value}, std::pair{label.captionCentre, caption}}) {
      const auto [belt, rim] = clearance(l, centre, extent);
      // The belt's pen reaches 1.5 from its line, the rim's 2 from the radius.
      EXPECT_GE(belt, 5) << c.name;
      EXPECT_GE(rim, 2.5) << c.name;
      EXPECT_GE(centre.y - extent.height / 2, 0) << c.name;
      EXPECT_LE(centre.y + extent.height / 2, c.h) << c.name;
    }
  }
}

TEST(DriveDrawingGeometry, SpeedLabelsStayOnTheCanvasAndGuidesEndAboveThem) {
  // Tall enough: nothing moves. Speed at y + m + 56, guides to y + m + 40.
  auto roomy = layoutDriveDrawing(drive(100, 200, 400), 800, 450);
  // fitSpeedLabels writes into the layout it is given, so the comparison needs a copy taken
  // beforehand.
  const auto before = roomy;
  fitSpeedLabels(roomy, 14, 450);
  EXPECT_DOUBLE_EQ(roomy.driveNSpeedPoint.y, before.driveNSpeedPoint.y);
  EXPECT_DOUBLE_EQ(roomy.driveNLabelPoint.y, before.driveNLabelPoint.y);
  EXPECT_DOUBLE_EQ(roomy.verticalGuides[1].to.y, before.verticalGuides[1].to.y);

  // A large pulley on a short canvas: the caption would end below the canvas.
  auto tight = layoutDriveDrawing(drive(50, 800, 900), 640, 360);
  const auto unlifted = tight;
  // Makes sure that this case needs lifting at all. The scaled radius is 134.7, so even the speed
  // text at 180 + 134.7 + 56 = 370.7 starts out below the canvas height of 360.
  ASSERT_GT(tight.driveNLabelPoint.y + 14, 360);
  fitSpeedLabels(tight, 14, 360);
  // Both captions end exactly 14 above the bottom edge, the one under the small pulley too, so
  // they stay on one line.
  for (const auto* point : {&tight.driveRLabelPoint, &tight.driveNLabelPoint}) {
    EXPECT_DOUBLE_EQ(point->y + 14, 360);
  }
  // Speed and caption move up by the same amount, which keeps the spacing between them.
  EXPECT_DOUBLE_EQ(tight.driveNLabelPoint.y - tight.driveNSpeedPoint.y,
                   unlifted.driveNLabelPoint.y - unlifted.driveNSpeedPoint.y);
  for (std::size_t i = 0; i < 2; ++i) {
    const DrawPoint speed = i == 0 ? tight.driveRSpeedPoint : tight.driveNSpeedPoint;
    // A guide left at its old length would run into the lifted speed text. The second check keeps
    // it from turning upside down when it is shortened.
    EXPECT_LE(tight.verticalGuides[i].to.y, speed.y - 4 - 3) << i;
    EXPECT_GE(tight.verticalGuides[i].to.y, tight.verticalGuides[i].from.y) << i;
  }

  // With a collision there are no labels or guides to fit.
  auto collided = layoutDriveDrawing(drive(100, 200, 120, true), 640, 100);
  // The guide list is empty here, so the call must not index into it.
  fitSpeedLabels(collided, 14, 100);
  EXPECT_TRUE(collided.verticalGuides.empty());
}

TEST(DriveDrawingGeometry, DottedDashes) {
  // Dashes are 4 long and start every 8: 0 to 4, 8 to 12, and 16 to 20, of which only the part up
  // to 18 is left.
  const auto dashes = dottedDashes({{0, 0}, {18, 0}});
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_DOUBLE_EQ(dashes[1].from.x, 8);
  EXPECT_DOUBLE_EQ(dashes[1].to.x, 12);
  EXPECT_DOUBLE_EQ(dashes[2].to.x, 18);  // cut at the end
  // A line of no length has no direction to step along, so it yields no dashes.
  EXPECT_TRUE(dottedDashes({{1, 1}, {1, 1}}).empty());
}

}  // namespace
}  // namespace quorvel
