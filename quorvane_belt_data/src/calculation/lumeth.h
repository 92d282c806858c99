#pragma once

// The Lumeth synchronous belt engine: the shared synchronous algorithm in its second shape, with
// the Lumeth catalogue, rating and noise. One instance per process.

#include <memory>

#include "calculation/second_shape_engine.h"

namespace quorvane {

class Lumeth final : public SecondShapeEngine {
 public:
  static Lumeth& instance();
  // Drops the instance so that the next use starts fresh (tests).
  static void resetInstance();

  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;

 protected:
  std::shared_ptr<const SyncBeltData> lineData() const override;
  const std::vector<BeltDriveType>& lineBelts() const override;
  std::string displayName() const override;
  SyncTensioningSettings tensioningSettings() const override;
  std::string designation(double length, const std::string& shortName, double width) const override;
  CentreDistanceAllowance getCDALim(const BeltDriveType& type, const SyncBeltData& beltData,
                                    double length, double fallbackLength) const override;
  double getCosts(const BeltDriveType& type, const SyncBeltData& beltData, double length,
                  double width) const override;
  std::string getBeltSAPNumber(const BeltDriveType& type, const SyncBeltData& beltData,
                               double length, double width) const override;
  std::string getShortName(const BeltDriveType& type, double width) const override;
  int diameterToNt(const BeltDriveType& type, const SyncBeltData& beltData,
                   double diameter) const override;
  double getSPDim(const BeltDriveType& type, const SyncBeltData& beltData,
                  double width) const override;

 private:
  static std::unique_ptr<Lumeth> _instance;
};

}  // namespace quorvane
