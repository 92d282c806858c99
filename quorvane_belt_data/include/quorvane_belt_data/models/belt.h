#pragma once

#include <functional>
#include <optional>
#include <string>

#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane {

class AdjustableSearch;
class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// The drive's belt: its geometry results (written by validation) and the engines' results.
// Built with designated initializers; fields left out take the defaults below.
struct Belt {
  bool isCollision = false;       // some pulley, span or arc collides; length is then 0
  bool isStandardLength = false;  // length is a stock length of the section
  int adjustableIndex = 1;        // the pulley that moves when the length is set
  TBeltType beltType = TBeltType::btStandard;
  double length = 0;  // pitch or datum length, mm
  double width = 0;   // mm (synchronous), or the chosen width or groove value
  double speed = 0;   // m/s
  double beltCount = 0;
  double designPower = 0;  // kW
  double ratedPower = 0;   // kW
  double theoreticalWidth = 0;
  double upperLimit = 0;  // take-up travel of the adjustable pulley, mm
  double lowerLimit = 0;  // installation travel of the adjustable pulley, mm
  double takeUpAllowance = 0;
  double slackOffAllowance = 0;
  double cost = 0;
  std::string catalogueName{};
  double adjustAngle = 0;  // direction that lengthens the belt, degrees in [0, 360)
  double noise = 0;        // dB(A)
  double installationTension = 0;
  double maxInstallationTension = 0;

  struct Changes {
    std::optional<double> upperLimit{};
    std::optional<double> lowerLimit{};
  };

  // Copy with new travel limits; cost and catalogue name go back to their defaults.
  Belt copyWith(const Changes& changes) const;
  Belt copyWith() const { return copyWith(Changes{}); }

  // Receives the travel pair (forward, backward), mm.
  using TravelReceiver = std::function<void(double forward, double backward)>;

  // Brings every geometry field of the drive up to date; call it on the drive's own belt.
  void validate(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data);
  // The same for the search's type and catalogue; two pulleys standing apart take the pulley
  // steps of AdjustableSearch::validatedProbe, the same arithmetic.
  void validate(BeltDriveXY& drive, const AdjustableSearch& search);
  // The same; where the pulleys stand apart, the drive as validated is also remembered in the
  // search at its position, as a search that ends there remembers it.
  void validate(BeltDriveXY& drive, AdjustableSearch& search);
  // Recomputes the belt fields from the current geometry.
  void changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data);
  // The same with the section's diameter differential already looked up.
  void changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data,
               double differential);

  // Moves the adjustable pulley along adjustAngle until the belt has the target length within
  // drive_geometry::kLengthTolerance (0.01 mm); false (pulley back at start) when the target cannot
  // be reached.
  bool moveAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                      Point start, double forwardTravel, double backwardTravel, double target);
  // The same, for a search over many stock lengths of one type: positions tried before are
  // taken from `search` instead of being validated again. The drive ends as above.
  bool moveAdjustable(BeltDriveXY& drive, AdjustableSearch& search, Point start,
                      double forwardTravel, double backwardTravel, double target);
  // Collision-free travel of the adjustable pulley from where it stands (existing drives),
  // handed to the receiver. Leaves the pulley where it found it. False, with the receiver not
  // called, when a search reaches its step bound without pinning a collision-free position.
  bool bracket(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
               const TravelReceiver& receiver, double forwardTravel, double backwardTravel);
  // Travel limits from the positions of the other pulleys; the travels given are ignored.
  void restrain(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                const TravelReceiver& receiver, double forwardTravel, double backwardTravel);

 private:
  // Validation after the pulleys' own step: spans, arcs, tensioners and the belt fields.
  // Where a search is given, its type and catalogue are those given.
  void validateAfterPulleys(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                            double differential, const AdjustableSearch* search = nullptr);
  // changed(), given the unrounded direction of the bisector at the adjustable pulley where it is
  // known (the two-pulley tensioner step works it out with the same arithmetic).
  void changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data,
               double differential, const double* adjustDirection,
               const AdjustableSearch* search = nullptr);
  bool moveAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                      Point start, double forwardTravel, double backwardTravel, double target,
                      AdjustableSearch* search);
  // Moves the adjustable pulley to `position` and validates the drive there.
  void placeAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                       const Point& position);
  // The bisection between the travel ends, validating the drive at every probe; the pulley back
  // at `start` when it fails.
  bool bisectToLength(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                      Point start, double forwardTravel, double backwardTravel, double target);
  // bisectToLength over the positions `search` remembers for the drive's pulley pair: the same
  // probes, answers and final drive, each position worked out once per pair.
  bool bisectRemembered(BeltDriveXY& drive, AdjustableSearch& search, Point start,
                        double forwardTravel, double backwardTravel, double target);
  // validate(drive, search) of a drive the search serves whose pulleys stand apart; false, with
  // nothing done, for any other drive.
  bool validateApart(BeltDriveXY& drive, const AdjustableSearch& search);
};

}  // namespace quorvane
