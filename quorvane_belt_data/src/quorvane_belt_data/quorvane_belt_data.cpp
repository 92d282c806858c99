#include "quorvane_belt_data/quorvane_belt_data.h"

#include <exception>
#include <string>
#include <utility>

#include "quorvane_belt_data/calculation/input_config.h"
#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/util/diagnostics.h"

namespace quorvane {

QuorvaneBeltData::QuorvaneBeltData(BeltDataManager beltDataManger,
                                   ServiceFactorDataManager serviceFactorDataManager,
                                   PdfDataManager pdfDataManager)
    : beltDataManger(std::move(beltDataManger)),
      serviceFactorDataManager(std::move(serviceFactorDataManager)),
      pdfDataManager(pdfDataManager) {}

std::unique_ptr<QuorvaneBeltData> QuorvaneBeltData::create() {
  InputConfig config{.beltDriveTypeList = nullptr, .driveRSpeed = 0, .driveNSpeed = 0};
  Belt belt{.adjustableIndex = 1, .beltType = TBeltType::btStandard};
  BeltDriveXY drive{
      .driveType = TDriveType::dtTwoPulley,
      .solutionType = TSolutionType::stMultipleGen,
      .energyCost = 0.06,
      .hoursPerWeek = 168,
      .weeksPerYear = 52,
      .annualEnergy = 0,
      .section = std::nullopt,
      .pulleys = {},
      .belt = belt,
      .driveCost = 0,
      .isElectricMotorStandard = false,
  };
  ServiceFactorProvider provider;
  auto facade = std::make_unique<QuorvaneBeltData>(
      BeltDataManager(std::move(drive), std::move(config)),
      ServiceFactorDataManager(std::move(provider)), PdfDataManager());
  try {
    facade->serviceFactorDataManager.loadServiceFactorData();
  } catch (const std::exception& e) {
    diagnostics::print(std::string("Loading Service Factor Failed: ") + e.what());
  }
  return facade;
}

}  // namespace quorvane
