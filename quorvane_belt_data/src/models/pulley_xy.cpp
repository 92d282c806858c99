/*
 * Builds pulley records from a parameter struct and derives changed copies from existing ones.
 * Construction moves the parameters into the members and then rejects a record that lacks one of
 * its required parts. copyWith goes through the same constructor, so a copy has to pass the same
 * check.
 */
#include "models/pulley_xy.h"

#include <stdexcept>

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
  // The parameters have been moved from by now, so the test reads the members. TensionerXY
  // dereferences span and tensioner without testing them and relies on this check.
  if (!origin || !serviceFactor || !span || !arc || !tensioner) {
    throw std::invalid_argument(
        "PulleyXY needs its origin, service factor, span, arc and tensioner");
  }
}

// A field left unset in c keeps this record's value; a set one wins even when it is zero or false,
// because value_or tests presence only. A new field of the class has to be listed here too, in the
// declaration order of Params, or copies would fall back to the default in Params.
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
