// Where everything of the drive drawing goes on a canvas, as plain numbers: the pulleys to
// scale on one line, the belt on the outer tangents, the travel arrow, the guides and labels.
// Kept apart from the painting so that the layout is tested on numbers.
#pragma once

#include <optional>
#include <vector>

#include "quorvel/shared/units.h"

namespace quorvel {

struct DrawPoint {
  double x = 0;
  double y = 0;
};

struct DrawSegment {
  DrawPoint from;
  DrawPoint to;
};

struct DrawArc {
  DrawPoint centre;
  double radius = 0;
  // Radians, y downwards; a positive sweep turns clockwise on the screen.
  double startAngle = 0;
  double sweep = 0;
};

struct DriveDrawingInput {
  double driveRDiameter = 0;  // mm
  double driveNDiameter = 0;  // mm
  double centerDistance = 0;  // in centerDistanceUnit
  LengthUnit centerDistanceUnit = LengthUnit::millimetre;
  bool hasCollision = false;
  bool isDriveNAdjustable = true;
  double imageScaleFactor = 1;
};

struct DrawnPulley {
  DrawPoint centre;
  double radius = 0;
  bool arrow = false;
  // The travel arrow from the centre to its tip, with the two strokes of its head.
  DrawSegment shaft;
  DrawSegment headUpper;
  DrawSegment headLower;
};

struct DriveDrawingLayout {
  // Geometry and collision flag contradict each other (or the inputs are not drawable):
  // only the warning sign is drawn.
  bool invalidConfig = false;
  double scale = 0;  // canvas units per millimetre
  DrawnPulley driveR;
  DrawnPulley driveN;
  // Centre-distance text: the point midway between the facing pulley edges and the free gap.
  bool showCenterDistance = false;
  DrawPoint centerDistancePoint;
  double centerDistanceGap = 0;
  // The belt: the two straight runs and the two arcs (absent when the pulleys are too close).
  bool showBelt = false;
  std::vector<DrawSegment> beltRuns;
  std::vector<DrawArc> beltArcs;
  // Guides and speed labels (absent on a collision).
  bool showGuides = false;
  std::vector<DrawSegment> verticalGuides;
  DrawSegment horizontalGuide;
  DrawPoint driveRSpeedPoint;
  DrawPoint driveRLabelPoint;
  DrawPoint driveNSpeedPoint;
  DrawPoint driveNLabelPoint;
};

// Font size of the scaled labels: factor × base, held within [0.5, 2.2] × base.
double scaledFontSize(double baseSize, double imageScaleFactor);

DriveDrawingLayout layoutDriveDrawing(const DriveDrawingInput& input, double width, double height);

// Width and height of one laid-out line of text, as the painter measures it.
struct TextExtent {
  double width = 0;
  double height = 0;
};

// Where the two lines of the centre distance go (the centres of their boxes).
struct CenterDistanceLabel {
  bool shown = false;
  DrawPoint valueCentre;
  DrawPoint captionCentre;
};

// Places the centre-distance text so that it never touches the belt or the pulleys: between the
// belt runs when it fits there (value 15 above the centre line, caption 15 below; both lines no
// wider than the gap between the pulleys), else just above the upper run. Left out only when
// neither place is clear.
CenterDistanceLabel placeCenterDistanceLabel(const DriveDrawingLayout& layout, TextExtent value,
                                             TextExtent caption, double canvasHeight);

// On a short canvas the speed labels would run off the bottom: lifts both lines of each label
// into view (the caption's top is at its label point, `captionHeight` tall) and ends the
// vertical guides a little above the speed values (whose text starts 4 above their points).
void fitSpeedLabels(DriveDrawingLayout& layout, double captionHeight, double canvasHeight);

// Dashes of length 4 every 8 units from the segment's first point; the last one is cut at the
// segment's end.
std::vector<DrawSegment> dottedDashes(const DrawSegment& segment);

}  // namespace quorvel
