#include "quorvane_belt_data/models/pulley_xy.h"

#include <numbers>
#include <stdexcept>
#include <vector>

#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"

namespace quorvane {

PulleyXY::PulleyXY(Params p)
    : isStandard(p.isStandard),
      diameter(p.diameter.value),
      origin(std::move(p.origin.value)),
      serviceFactor(std::move(p.serviceFactor.value)),
      calcSpeed(p.calcSpeed),
      power(p.power.value),
      speed(p.speed.value),
      speedRatio(p.speedRatio),
      minSpeed(p.minSpeed.value),
      maxSpeed(p.maxSpeed.value),
      directionType(p.directionType),
      thickness(p.thickness),
      shaftType(p.shaftType),
      shaftSize(std::move(p.shaftSize)),
      span(std::move(p.span.value)),
      arc(std::move(p.arc.value)),
      tensioner(std::move(p.tensioner.value)),
      isCollision(p.isCollision),
      fit(std::move(p.fit)),
      flangeDiameter(p.flangeDiameter),
      flanged(p.flanged),
      minDiameter(p.minDiameter),
      maxDiameter(p.maxDiameter),
      weight(p.weight),
      minHole(p.minHole),
      maxHole(p.maxHole),
      dWidth(p.dWidth),
      pCosts(p.pCosts),
      pName(std::move(p.pName)),
      pulleyDrawing(std::move(p.pulleyDrawing)),
      maxWidth(p.maxWidth),
      gFactor(p.gFactor),
      sap(std::move(p.sap)) {
  if (!origin || !serviceFactor || !span || !arc || !tensioner) {
    throw std::invalid_argument(
        "PulleyXY needs its origin, service factor, span, arc and tensioner");
  }
}

PulleyXY PulleyXY::copyWith(const Changes& c) const {
  return PulleyXY(Params{
      .isStandard = isStandard,
      .diameter = diameter,
      .origin = c.origin.value_or(origin),
      .serviceFactor = c.serviceFactor.value_or(serviceFactor),
      .calcSpeed = calcSpeed,
      .power = c.power.value_or(power),
      .speed = c.speed.value_or(speed),
      .speedRatio = speedRatio,
      .minSpeed = c.minSpeed.value_or(minSpeed),
      .maxSpeed = c.maxSpeed.value_or(maxSpeed),
      .directionType = directionType,
      .thickness = thickness,
      .shaftType = c.shaftType.value_or(shaftType),
      .shaftSize = c.shaftSize.value_or(shaftSize),
      .span = span,
      .arc = arc,
      .tensioner = tensioner,
      .isCollision = isCollision,
      .fit = fit,
      .flangeDiameter = flangeDiameter,
      .flanged = c.flanged.value_or(flanged),
      .minDiameter = minDiameter,
      .maxDiameter = c.maxDiameter.value_or(maxDiameter),
      .weight = weight,
      .minHole = minHole,
      .maxHole = maxHole,
      .dWidth = dWidth,
      .pCosts = pCosts,
      .pName = pName,
      .pulleyDrawing = pulleyDrawing,
      .maxWidth = c.maxWidth.value_or(maxWidth),
      .gFactor = gFactor,
      .sap = sap,
  });
}

}  // namespace quorvane

namespace quorvane {

using namespace drive_geometry;

void PulleyXY::validatePulley(BeltDriveXY& drive, const BeltDriveType& type,
                              const BaseBeltData& data, int i) {
  validatePulley(drive, diameterDifferential(type, data), i);
}

void PulleyXY::validatePulley(BeltDriveXY& drive, double differential, int i) {
  TangentNormals normals;
  validatePulley(drive, differential, i, normals);
}

void PulleyXY::validatePulley(BeltDriveXY& drive, double differential, int i,
                              TangentNormals& normals) {
  std::vector<PulleyXY>& pulleys = drive.pulleys;
  const int n = static_cast<int>(pulleys.size());
  const double dd = differential;
  const double ownE = diameter + dd;

  // More than two pulleys are never built; with them the last other pulley decides.
  for (int j = 0; j < n; ++j) {
    if (j == i) continue;
    const Point d = sub(*pulleys[j].origin, *origin);
    const double reach = (pulleys[j].diameter + dd + ownE) / 2;
    isCollision = d.x * d.x + d.y * d.y - reach * reach < 0;
  }

  const int prev = prevIndex(i, n);
  const int next = nextIndex(i, n);
  if (isCollision) {
    pulleys[prev].span->visible = false;
    span->visible = false;
    arc->visible = false;
    return;
  }
  pulleys[prev].span->visible = !pulleys[prev].isCollision;
  span->visible = !pulleys[next].isCollision;
  arc->visible = true;

  const double ownR = ownE / 2;
  const PulleyXY& nextPulley = pulleys[next];
  const double nextR = (nextPulley.diameter + dd) / 2;
  const Point out = normals.of(*origin, ownR, *nextPulley.origin, nextR);
  span->curr = add(*origin, scale(out, ownR));
  span->next = add(*nextPulley.origin, scale(out, nextR));
  span->length = magnitude(sub(span->next, span->curr));

  const PulleyXY& prevPulley = pulleys[prev];
  const Point in = normals.of(*prevPulley.origin, (prevPulley.diameter + dd) / 2, *origin, ownR);
  arc->prev = add(*origin, scale(in, ownR));
  arc->curr = span->curr;

  const Point toEnd = sub(arc->curr, *origin);
  const Point toStart = sub(arc->prev, *origin);
  const double s = direction(toEnd.x, toEnd.y);
  const double u = direction(toStart.x, toStart.y);
  arc->angle = s >= u ? s - u : s - u + 360;
  arc->length = arc->angle * ownE * std::numbers::pi / 360;
}

}  // namespace quorvane
