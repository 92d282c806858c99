#pragma once

// Pulleys for engine tests and benchmarks: a catalogue-free pulley on the x axis with its own
// span, arc and tensioner records, and the speed limits the engines take as "3 % either way";
// and a pulley for geometry alone, anywhere in the plane.

#include <memory>

#include "quorvane_belt_data/models/arc_xy.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/models/span_xy.h"
#include "quorvane_belt_data/models/tensioner_xy.h"

namespace quorvane::test_support {

inline std::shared_ptr<Point> pointAt(double x, double y) {
  return std::make_shared<Point>(Point{x, y});
}

struct PulleySpec {
  double diameter = 100;
  double x = 0;
  double serviceFactor = 1;
  double power = 5;
  double speed = 1750;
  bool isStandard = true;
};

inline PulleyXY makePulley(const PulleySpec& s) {
  return PulleyXY(PulleyXY::Params{.isStandard = s.isStandard,
                                   .diameter = s.diameter,
                                   .origin = pointAt(s.x, 0),
                                   .serviceFactor = pointAt(s.serviceFactor, s.serviceFactor),
                                   .power = s.power,
                                   .speed = s.speed,
                                   .minSpeed = 3,
                                   .maxSpeed = 3,
                                   .shaftSize = "-1",
                                   .span = std::make_shared<SpanXY>(),
                                   .arc = std::make_shared<ArcXY>(),
                                   .tensioner = std::make_shared<TensionerXY>()});
}

// A pulley of the given diameter centred at `at`, with records of its own: what validation and
// the adjustable pulley's search read.
inline PulleyXY makePulley(double diameter, Point at) {
  return PulleyXY({.diameter = diameter,
                   .origin = std::make_shared<Point>(at),
                   .serviceFactor = pointAt(1, 1),
                   .power = 5,
                   .speed = 1450,
                   .minSpeed = 0,
                   .maxSpeed = 0,
                   .span = std::make_shared<SpanXY>(),
                   .arc = std::make_shared<ArcXY>(),
                   .tensioner = std::make_shared<TensionerXY>()});
}

}  // namespace quorvane::test_support
