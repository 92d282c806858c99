#pragma once

#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/friction_line_engine.h"

namespace quorvane {

// The ribbed belt engine (sections PJ, PK, PL, PM): a drive is sized by its number of ribs.
class Ostrel : public FrictionLineEngine<OstrelData, LineCards::ostrel> {
 public:
  // The single instance, created on first use.
  static Ostrel& _instance();

  // EU motor-standard minimum of the driver in new designs.
  void setMinDiameter(BeltDriveXY& drive);

  void microOptimization02(int lowCount, int highCount, ResultTask& task, BeltDriveXY& drive,
                           const VBeltData& data, int driverRow, int drivenRow,
                           const BeltDriveType& type, bool strict) override;
  void microOptimization02UnderBelting(int lowCount, ResultTask& task, BeltDriveXY& drive,
                                       const VBeltData& data, int driverRow, int drivenRow,
                                       const BeltDriveType& type, bool strict) override;

  // Fills a standard pulley from variant `column` of its recommended row (no price, no name).
  void _processDrive(PulleyXY& pulley, const VBeltData& data, int column, int row,
                     const BeltDriveType& type);
  // Marks a pulley that is not a catalogue pulley.
  void _setDefaultDriveValues(PulleyXY& pulley);

  void tensioning(const BeltDriveType& type, BeltDriveXY& drive, const VBeltData& data) override;

 protected:
  void applyMinDiameter(const BeltDriveType& type, BeltDriveXY& drive) override;
  void clearLeftovers(BeltDriveXY& drive) override;
  void processPulley(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive, int column,
                     int row, const BeltDriveType& type) override;
  void defaultPulley(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                     const BeltDriveType& type) override;
  bool bushingCarries(const PulleyXY& pulley, const BeltDriveXY& drive) const override;
  RowParts rowParts(const ResultTask& task, const BeltDriveXY& drive, const BeltDriveType& type,
                    const VBeltData& data, double beltSpeed, double drivenSpeed) const override;

 private:
  void givenCount(int count, bool underBelting, ResultTask& task, BeltDriveXY& drive,
                  const VBeltData& data, int driverRow, int drivenRow, const BeltDriveType& type,
                  bool strict);
};

}  // namespace quorvane
