#include "provider/quorvane_belt_data_sdk_provider.h"

#include <cmath>

#include "calculation/rejection_counters.h"
#include "shared/async/off_thread.h"
#include "util/number_text.h"

namespace quorvel {

namespace {

// The package keeps its rejection counters process-wide: calculations are serialised here and
// the counters are read before the next one may start.
std::mutex& calculationMutex() {
  static std::mutex mutex;
  return mutex;
}

RejectionCounts readRejectionCounts() {
  return RejectionCounts{quorvane::maxBeltSpeedCount,  quorvane::optimalBeltTypeCount,
                         quorvane::otherReasonsCount,  quorvane::minCenterDistanceCount,
                         quorvane::serviceFactorCount, quorvane::driveRBushingCount,
                         quorvane::driveNBushingCount, quorvane::bothBushingsCount,
                         quorvane::totalRejectedCount};
}

std::vector<double> numbersOf(const std::vector<std::string>& texts) {
  std::vector<double> numbers;
  numbers.reserve(texts.size());
  for (const auto& text : texts) numbers.push_back(quorvane::parseLenient(text));
  return numbers;
}

}  // namespace

QuorvaneBeltDataSdkProvider::QuorvaneBeltDataSdkProvider(
    std::shared_ptr<quorvane::QuorvaneBeltData> data, QObject* parent)
    : QObject(parent), _quorvaneBeltData(std::move(data)) {}

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateResult(
    NewDriveInputs inputs) {
  auto data = _quorvaneBeltData;
  auto work = [data, inputs] {
    std::lock_guard lock(calculationMutex());
    CalculationOutcome outcome;
    outcome.rows = data->beltDataManger.calculateResult(inputs);
    outcome.rejections = readRejectionCounts();
    return outcome;
  };
  co_return co_await offThread(this, work);
}

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateExistingSolutionResult(
    bool strict, double vBeltServiceFactor, double syncServiceFactor) {
  auto data = _quorvaneBeltData;
  auto work = [data, strict, vBeltServiceFactor, syncServiceFactor] {
    std::lock_guard lock(calculationMutex());
    CalculationOutcome outcome;
    outcome.rows = data->beltDataManger.calculateExistingSolutionResults(strict, vBeltServiceFactor,
                                                                         syncServiceFactor);
    outcome.rejections = readRejectionCounts();
    return outcome;
  };
  co_return co_await offThread(this, work);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::initBeltDrive(const std::vector<BeltDriveType>& sections,
                                                        DriveDesignType type) {
  quorvane::BeltDataManager::InitBeltDriveParams params;
  params.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(sections);
  params.solutionType = type == DriveDesignType::newDriveDesign
                            ? quorvane::TSolutionType::stMultipleGen
                            : quorvane::TSolutionType::stSpecific;
  return &session().initBeltDrive(params);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::clearBeltDrive() {
  return &session().initBeltDrive();
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::calculateData(double driveRSpeed, double driveNSpeed,
                                                        double centerDistanceMm) {
  return &session().calculateDiameter(centerDistanceMm, driveNSpeed, driveRSpeed);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::getBeltDriveData(const ExistingDriveInputs& inputs) {
  return &session().getBeltDriveData(inputs);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::updateCenterDistance(double centerDistanceMm) {
  return &session().updateCenterDistance(centerDistanceMm);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::updateDriveRSpeed(double driveRSpeed) {
  return &session().updateDriveRSpeed(driveRSpeed);
}

BeltDriveXY* QuorvaneBeltDataSdkProvider::getBeltDrive() {
  return &session().beltDrive;
}

std::vector<double> QuorvaneBeltDataSdkProvider::getDriveRDiameterList() {
  return numbersOf(session().getDriveDiameterList(0));
}

std::vector<double> QuorvaneBeltDataSdkProvider::getDriveNDiameterList() {
  return numbersOf(session().getDriveDiameterList(1));
}

std::vector<std::string> QuorvaneBeltDataSdkProvider::getBeltLengthList() {
  return session().getBeltLengthList();
}

std::vector<std::string> QuorvaneBeltDataSdkProvider::getBeltWidthGrooveList() {
  return session().getBeltWidthGrooveList();
}

void QuorvaneBeltDataSdkProvider::setAdjustablePulley(const std::string& pulley) {
  session().setAdjustablePulley(pulley == "DriveR" ? 0 : 1);
}

void QuorvaneBeltDataSdkProvider::setDriveDirection(const std::string& direction) {
  session().setDriveDirection(direction == "Clockwise"
                                  ? quorvane::TDDirectionType::dtClockwise
                                  : quorvane::TDDirectionType::dtAntiClockwise);
}

void QuorvaneBeltDataSdkProvider::setPowerLoad(double kw) {
  session().setPowerLoad(kw);
}

void QuorvaneBeltDataSdkProvider::setServiceFactor(double vBeltServiceFactor,
                                                   double syncServiceFactor) {
  session().setServiceFactor(vBeltServiceFactor, syncServiceFactor);
}

void QuorvaneBeltDataSdkProvider::setDriveRFlanged(bool flanged) {
  session().setDriveRFlanged(flanged);
}

void QuorvaneBeltDataSdkProvider::setDriveNFlanged(bool flanged) {
  session().setDriveNFlanged(flanged);
}

void QuorvaneBeltDataSdkProvider::setDriveRSpeed(double driveRSpeed) {
  session().setDriveRSpeed(driveRSpeed);
}

void QuorvaneBeltDataSdkProvider::setDriveDiameterTeeth(bool isDriver, double value) {
  session().setDriveDiameterTeeth(isDriver, value);
}

void QuorvaneBeltDataSdkProvider::setBeltWidthGroove(const std::string& choice) {
  session().setBeltWidthGroove(choice);
}

void QuorvaneBeltDataSdkProvider::setBeltLength(const std::string& length) {
  session().setBeltLength(length);
}

void QuorvaneBeltDataSdkProvider::updatePulleyCenterDistance(double centerDistanceMm) {
  session().updatePulleyCenterDistance(centerDistanceMm);
}

bool QuorvaneBeltDataSdkProvider::isStockBeltLengthInch() const {
  return session().isStockBeltLengthInch();
}

bool QuorvaneBeltDataSdkProvider::isClassicalExistingSelected() const {
  return session().isClassicalExistingSelected();
}

std::vector<quorvane::BeltType> QuorvaneBeltDataSdkProvider::loadSynchronousBeltList() const {
  return session().loadSynchronousBeltList();
}

std::vector<quorvane::BeltType> QuorvaneBeltDataSdkProvider::loadVBeltTypeList() const {
  return session().loadVBeltTypeList();
}

const std::vector<ServiceFactorDriveData>& QuorvaneBeltDataSdkProvider::getDriveRList() const {
  return _quorvaneBeltData->serviceFactorDataManager.getDriveRList();
}

const std::vector<ServiceFactorDriveData>& QuorvaneBeltDataSdkProvider::getDriveNList() const {
  return _quorvaneBeltData->serviceFactorDataManager.getDriveNList();
}

std::optional<std::map<std::string, double>> QuorvaneBeltDataSdkProvider::getServiceFactorData(
    int drivenCategory, int driverCategory, bool reduce) const {
  auto values = _quorvaneBeltData->serviceFactorDataManager.getServiceFactorData(
      drivenCategory, driverCategory, reduce);
  if (!values) return std::nullopt;
  return std::map<std::string, double>(values->begin(), values->end());
}

DriveFigures QuorvaneBeltDataSdkProvider::figuresOf(const BeltDriveXY* drive) {
  DriveFigures figures;
  if (drive == nullptr || drive->pulleys.size() < 2) return figures;
  const auto& driver = drive->pulleys[0];
  const auto& driven = drive->pulleys[1];
  figures.present = true;
  figures.driveRDiameter = driver.diameter;
  figures.driveNDiameter = driven.diameter;
  if (driver.origin && driven.origin) {
    figures.centerDistance =
        std::hypot(driver.origin->x - driven.origin->x, driver.origin->y - driven.origin->y);
  }
  figures.driveRSpeed = driver.speed;
  figures.driveNSpeed = driven.speed;
  figures.beltLength = drive->belt.length;
  figures.isCollision = drive->belt.isCollision;
  figures.driveNAdjustable = drive->belt.adjustableIndex != 0;
  return figures;
}

std::string QuorvaneBeltDataSdkProvider::decimalText(double value) {
  return quorvane::formatDouble(value);
}

double QuorvaneBeltDataSdkProvider::parseNumber(const std::string& text) {
  return quorvane::parseLenient(text);
}

std::optional<double> QuorvaneBeltDataSdkProvider::tryParseNumber(const std::string& text) {
  return quorvane::tryParseDouble(text);
}

}  // namespace quorvel
