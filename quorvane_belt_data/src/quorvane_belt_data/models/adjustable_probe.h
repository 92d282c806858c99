#pragma once

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

// What validation gives at one position of the adjustable pulley.
struct AdjustableProbe {
  double length = 0;          // the belt length (0 on any collision)
  bool ownCollision = false;  // the adjustable pulley touches the other one
  bool collision = false;     // the belt collides anywhere
  bool apart = false;         // neither pulley touches the other
  bool exact = true;          // length is validation's to the bit, not the closed form's
};

// Fields validation writes into a two-pulley drive whose pulleys stand apart.
struct ValidatedTwoPulleys {
  struct PulleyPart {
    bool isCollision = false;
    bool spanVisible = false, spanCollision = false;
    double spanLength = 0;
    Point spanCurr{}, spanNext{};
    bool arcVisible = false, arcCollision = false;
    double arcLength = 0, arcAngle = 0;
    Point arcPrev{}, arcCurr{};
    double tensionerAngle = 0;
  };
  PulleyPart pulleys[2];
  bool isCollision = false;
  bool isStandardLength = false;
  double length = 0;
  double adjustAngle = 0;
};

// The tangent points, spans and arcs validation gives a two-pulley drive whose pulleys stand
// apart.
struct TwoPulleyGeometry {
  struct Part {
    Point spanCurr{}, spanNext{};
    double spanLength = 0;
    Point arcPrev{}, arcCurr{};
    double arcAngle = 0, arcLength = 0;
  };
  Part parts[2];
};

}  // namespace quorvane
