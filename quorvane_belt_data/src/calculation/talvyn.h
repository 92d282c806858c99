#pragma once

// The Talvyn synchronous belt engine: the shared first-shape algorithm with the Talvyn catalogue,
// rating and noise formulas. One instance per process.

#include <memory>

#include "calculation/synchronous_engine.h"

namespace quorvane {

class Talvyn final : public SynchronousEngine {
 public:
  static Talvyn& instance();
  // Drops the instance so that the next use starts fresh (tests).
  static void resetInstance();

  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;

 protected:
  std::shared_ptr<const SyncBeltData> lineData() const override;
  const std::vector<BeltDriveType>& lineBelts() const override;
  std::string displayName() const override { return "Talvyn"; }
  double speedUpMidStep() const override { return 0.1; }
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
  static std::unique_ptr<Talvyn> _instance;
};

}  // namespace quorvane
