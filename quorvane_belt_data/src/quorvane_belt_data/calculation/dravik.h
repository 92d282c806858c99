#pragma once

#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/friction_line_engine.h"

namespace quorvane {

// The V-belt engine: classical, cogged, wedge, banded, metric and QZT wedge sections (codes
// 100-132 and 148-150). A drive is sized by its number of belts (strands for banded belts).
class Dravik : public FrictionLineEngine<DravikData, LineCards::dravik> {
 public:
  // The single instance, created on first use.
  static Dravik& _instance();

  // Motor-standard minimum of the driver in new designs, by section family.
  void setMinDiameter(const BeltDriveType& type, BeltDriveXY& drive);

  void microOptimization02(int lowCount, int highCount, ResultTask& task, BeltDriveXY& drive,
                           const VBeltData& data, int driverRow, int drivenRow,
                           const BeltDriveType& type, bool strict) override;
  void microOptimization02UnderBelting(int lowCount, ResultTask& task, BeltDriveXY& drive,
                                       const VBeltData& data, int driverRow, int drivenRow,
                                       const BeltDriveType& type, bool strict) override;

  // Fills a standard pulley from variant `column` of its recommended row, and prices the belt.
  void _processDrive(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive, int column,
                     int row, const BeltDriveType& type);
  // Marks a pulley that is not a catalogue pulley; the belt then carries no price.
  void _setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                              const BeltDriveType& type);
  // An "AK" or "BK" pulley's bushing carries 11.19 kW at 1750 rpm, in proportion to speed.
  bool _checkBushingTorque(const PulleyXY& pulley, const BeltDriveXY& drive) const;

  void tensioning(const BeltDriveType& type, BeltDriveXY& drive, const VBeltData& data) override;

  // Display name of a V-belt section; "" for codes outside the line's table.
  static std::string getBeltTypeName(const BeltDriveType& type);

 protected:
  void applyMinDiameter(const BeltDriveType& type, BeltDriveXY& drive) override;
  void processPulley(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive, int column,
                     int row, const BeltDriveType& type) override;
  void defaultPulley(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                     const BeltDriveType& type) override;
  bool bushingCarries(const PulleyXY& pulley, const BeltDriveXY& drive) const override;
  RowParts rowParts(const ResultTask& task, const BeltDriveXY& drive, const BeltDriveType& type,
                    const VBeltData& data, double beltSpeed, double drivenSpeed) const override;

 private:
  void givenCount(int count, ResultTask& task, BeltDriveXY& drive, const VBeltData& data,
                  int driverRow, int drivenRow, const BeltDriveType& type, bool strict);
};

}  // namespace quorvane
