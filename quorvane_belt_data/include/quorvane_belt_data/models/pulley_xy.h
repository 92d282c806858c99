#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "quorvane_belt_data/models/arc_xy.h"
#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/span_xy.h"
#include "quorvane_belt_data/models/tensioner_xy.h"

namespace quorvane {

namespace drive_geometry {
class TangentNormals;
}  // namespace drive_geometry

class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// One pulley of the drive. The span, arc and tensioner records and the origin and
// service-factor points are held by shared pointer: copies made with copyWith share them with
// their source, so geometry computed on a cloned drive, or a service factor an engine writes
// into the point, is seen through both.
struct PulleyXY {
  // A constructor value that must be given: it has no default, so leaving it out of a
  // designated initializer does not compile.
  template <typename T>
  struct Required {
    Required(T v) : value(std::move(v)) {}  // NOLINT: implicit on purpose
    T value;
  };

  // Constructor values, in field order; the ten Required ones must be given.
  struct Params {
    bool isStandard = true;
    Required<double> diameter;
    Required<std::shared_ptr<Point>> origin;
    Required<std::shared_ptr<Point>> serviceFactor;
    bool calcSpeed = false;
    Required<double> power;
    Required<double> speed;
    double speedRatio = 0;
    Required<double> minSpeed;
    Required<double> maxSpeed;
    TDDirectionType directionType = TDDirectionType::dtClockwise;
    double thickness = 0;
    TShaftType shaftType = TShaftType::stMetric;
    std::string shaftSize{};
    Required<std::shared_ptr<SpanXY>> span;
    Required<std::shared_ptr<ArcXY>> arc;
    Required<std::shared_ptr<TensionerXY>> tensioner;
    bool isCollision = false;
    std::string fit{};
    double flangeDiameter = 0;
    bool flanged = false;
    double minDiameter = 0;
    double maxDiameter = 0;
    double weight = 0;
    double minHole = 0;
    double maxHole = 0;
    double dWidth = 0;
    double pCosts = 0;
    std::string pName{};
    std::string pulleyDrawing{};
    double maxWidth = 0;
    double gFactor = 0;
    std::string sap{};
  };

  // Values copyWith may replace; everything else comes from the source pulley.
  struct Changes {
    std::optional<bool> flanged{};
    std::optional<double> maxDiameter{};
    std::optional<double> maxSpeed{};
    std::optional<double> maxWidth{};
    std::optional<double> minSpeed{};
    std::optional<std::shared_ptr<Point>> origin{};
    std::optional<double> power{};
    std::optional<std::shared_ptr<Point>> serviceFactor{};
    std::optional<std::string> shaftSize{};
    std::optional<TShaftType> shaftType{};
    std::optional<double> speed{};
  };

  // Throws std::invalid_argument when a shared record or point is null.
  explicit PulleyXY(Params params);

  TPulleySide side = TPulleySide::psInside;
  TPulleyKind kind = TPulleyKind::pkFixed;
  bool isStandard = true;                  // a standard catalogue pulley
  double diameter = 0;                     // pitch (synchronous) or datum (friction) diameter, mm
  std::shared_ptr<Point> origin{};         // centre, mm
  std::shared_ptr<Point> serviceFactor{};  // x: friction belts, y: synchronous belts
  bool calcSpeed = false;                  // speed derived from the other pulley
  double power = 0;                        // kW
  double speed = 0;                        // rpm
  double speedRatio = 0;
  double minSpeed = 0;  // permitted minus deviation of the driven speed, percent
  double maxSpeed = 0;  // permitted plus deviation of the driven speed, percent
  TDDirectionType directionType = TDDirectionType::dtClockwise;
  double thickness = 0;  // width used where no face width is known, mm
  TShaftType shaftType = TShaftType::stMetric;
  std::string shaftSize{};  // as entered; "-1" when unknown
  std::shared_ptr<SpanXY> span{};
  std::shared_ptr<ArcXY> arc{};
  std::shared_ptr<TensionerXY> tensioner{};
  bool isCollision = false;
  std::string fit{};
  double flangeDiameter = 0;
  bool flanged = false;
  double minDiameter = 0;
  double maxDiameter = 0;
  double weight = 0;  // kg
  double minHole = 0;
  double maxHole = 0;
  double dWidth = 0;  // face width of the standard pulley, mm
  double pCosts = 0;
  std::string pName{};
  std::string pulleyDrawing{};
  double maxWidth = 0;
  double gFactor = 0;
  Point operatingHubLoad{};     // N
  Point runInHubLoad{};         // N
  Point installationHubLoad{};  // N
  std::string sap{};

  // New pulley from the given values and, for the rest, this pulley's fields; shares span, arc,
  // tensioner and (unless given) origin and service factor; hub loads start at (0, 0).
  PulleyXY copyWith(const Changes& changes) const;
  PulleyXY copyWith() const { return copyWith(Changes{}); }

  // Collision, span tangent points and wrap arc of pulley i (this pulley).
  void validatePulley(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                      int i);
  // The same with the section's diameter differential already looked up.
  void validatePulley(BeltDriveXY& drive, double differential, int i);
  // The same, with the span normals shared between the pulleys of one validation.
  void validatePulley(BeltDriveXY& drive, double differential, int i,
                      drive_geometry::TangentNormals& normals);
};

}  // namespace quorvane
