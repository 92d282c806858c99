#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

#include <cmath>

#include "quorvane_belt_data/util/number_text.h"
#include "quorvel/provider/report_data_mapping.h"

namespace quorvel {

namespace {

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

namespace {
CalculationOutcome outcomeOf(quorvane::CalculationRun run) {
  return CalculationOutcome{std::move(run.rows), run.counts};
}
}  // namespace

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateResult(
    NewDriveInputs inputs) {
  // The session is set up and copied on this thread; the worker calculates on the copy alone.
  auto data = _quorvaneBeltData;
  std::function<std::function<CalculationOutcome()>()> prepare = [data, inputs] {
    auto prepared = std::make_shared<quorvane::BeltDataManager::PreparedCalculation>(
        data->beltDataManger.prepareCalculation(inputs));
    return std::function<CalculationOutcome()>([prepared] {
      return outcomeOf(quorvane::BeltDataManager::runPreparedCalculation(std::move(*prepared)));
    });
  };
  co_return co_await _gate.calculatePrepared(std::move(prepare));
}

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateExistingSolutionResult(
    bool strict, double vBeltServiceFactor, double syncServiceFactor) {
  // Copied on this thread, calculated on the copy alone; the pulleys the engines leave are given
  // to the session back on this thread, before any step asked for after the check.
  using Manager = quorvane::BeltDataManager;
  using Landing = SessionGate::Landing<CalculationOutcome>;
  auto data = _quorvaneBeltData;
  std::function<std::function<Landing()>()> prepare = [data, strict, vBeltServiceFactor,
                                                       syncServiceFactor] {
    auto prepared = std::make_shared<Manager::PreparedExistingSolution>(
        data->beltDataManger.prepareExistingSolution(strict, vBeltServiceFactor,
                                                     syncServiceFactor));
    return std::function<Landing()>([data, prepared] {
      auto ended = std::make_shared<Manager::ExistingSolutionRun>(
          Manager::runPreparedExistingSolution(std::move(*prepared)));
      return Landing([data, ended] {
        return outcomeOf(data->beltDataManger.finishExistingSolution(std::move(*ended)));
      });
    });
  };
  co_return co_await _gate.calculateThenLand<CalculationOutcome>(std::move(prepare));
}

DriveFigures QuorvaneBeltDataSdkProvider::initBeltDrive(const std::vector<BeltDriveType>& sections,
                                                        DriveDesignType type) {
  quorvane::BeltDataManager::InitBeltDriveParams params;
  params.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(sections);
  params.solutionType = type == DriveDesignType::newDriveDesign
                            ? quorvane::TSolutionType::stMultipleGen
                            : quorvane::TSolutionType::stSpecific;
  _gate.edit("initBeltDrive", [this, params] { session().initBeltDrive(params); });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::clearBeltDrive() {
  _gate.edit("clearBeltDrive", [this] { session().initBeltDrive(); });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::calculateData(double driveRSpeed, double driveNSpeed,
                                                        double centerDistanceMm) {
  _gate.edit("calculateData", [this, driveRSpeed, driveNSpeed, centerDistanceMm] {
    session().calculateDiameter(centerDistanceMm, driveNSpeed, driveRSpeed);
  });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::getBeltDriveData(const ExistingDriveInputs& inputs) {
  _gate.edit("getBeltDriveData", [this, inputs] { session().getBeltDriveData(inputs); });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::updateCenterDistance(double centerDistanceMm) {
  _gate.edit("updateCenterDistance",
             [this, centerDistanceMm] { session().updateCenterDistance(centerDistanceMm); });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::updateDriveRSpeed(double driveRSpeed) {
  _gate.edit("updateDriveRSpeed",
             [this, driveRSpeed] { session().updateDriveRSpeed(driveRSpeed); });
  return sessionFigures();
}

DriveFigures QuorvaneBeltDataSdkProvider::getBeltDrive() const {
  return sessionFigures();
}

BeltDriveXY QuorvaneBeltDataSdkProvider::sessionDriveCopy() const {
  BeltDriveXY copy = session().beltDrive;
  for (quorvane::PulleyXY& pulley : copy.pulleys) {
    pulley.origin = std::make_shared<quorvane::Point>(*pulley.origin);
    pulley.serviceFactor = std::make_shared<quorvane::Point>(*pulley.serviceFactor);
    pulley.span = std::make_shared<quorvane::SpanXY>(*pulley.span);
    pulley.arc = std::make_shared<quorvane::ArcXY>(*pulley.arc);
    pulley.tensioner = std::make_shared<quorvane::TensionerXY>(*pulley.tensioner);
  }
  return copy;
}

void QuorvaneBeltDataSdkProvider::changeSessionDriveForTesting(
    std::function<void(BeltDriveXY&)> change) {
  _gate.edit("changeSessionDriveForTesting",
             [this, change = std::move(change)] { change(session().beltDrive); });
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
  const int index = pulley == "DriveR" ? 0 : 1;
  _gate.edit("setAdjustablePulley", [this, index] { session().setAdjustablePulley(index); });
}

void QuorvaneBeltDataSdkProvider::setDriveDirection(const std::string& direction) {
  const auto type = direction == "Clockwise" ? quorvane::TDDirectionType::dtClockwise
                                             : quorvane::TDDirectionType::dtAntiClockwise;
  _gate.edit("setDriveDirection", [this, type] { session().setDriveDirection(type); });
}

void QuorvaneBeltDataSdkProvider::setPowerLoad(double kw) {
  _gate.edit("setPowerLoad", [this, kw] { session().setPowerLoad(kw); });
}

void QuorvaneBeltDataSdkProvider::setServiceFactor(double vBeltServiceFactor,
                                                   double syncServiceFactor) {
  _gate.edit("setServiceFactor", [this, vBeltServiceFactor, syncServiceFactor] {
    session().setServiceFactor(vBeltServiceFactor, syncServiceFactor);
  });
}

void QuorvaneBeltDataSdkProvider::setDriveRFlanged(bool flanged) {
  _gate.edit("setDriveRFlanged", [this, flanged] { session().setDriveRFlanged(flanged); });
}

void QuorvaneBeltDataSdkProvider::setDriveNFlanged(bool flanged) {
  _gate.edit("setDriveNFlanged", [this, flanged] { session().setDriveNFlanged(flanged); });
}

void QuorvaneBeltDataSdkProvider::setDriveRSpeed(double driveRSpeed) {
  _gate.edit("setDriveRSpeed", [this, driveRSpeed] { session().setDriveRSpeed(driveRSpeed); });
}

void QuorvaneBeltDataSdkProvider::setDriveDiameterTeeth(bool isDriver, double value) {
  _gate.edit("setDriveDiameterTeeth",
             [this, isDriver, value] { session().setDriveDiameterTeeth(isDriver, value); });
}

void QuorvaneBeltDataSdkProvider::setBeltWidthGroove(const std::string& choice) {
  _gate.edit("setBeltWidthGroove", [this, choice] { session().setBeltWidthGroove(choice); });
}

void QuorvaneBeltDataSdkProvider::setBeltLength(const std::string& length) {
  _gate.edit("setBeltLength", [this, length] { session().setBeltLength(length); });
}

void QuorvaneBeltDataSdkProvider::updatePulleyCenterDistance(double centerDistanceMm) {
  _gate.edit("updatePulleyCenterDistance",
             [this, centerDistanceMm] { session().updatePulleyCenterDistance(centerDistanceMm); });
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

DriveFigures QuorvaneBeltDataSdkProvider::figuresOf(const BeltDriveXY& drive) {
  DriveFigures figures;
  if (drive.pulleys.size() < 2) return figures;
  const auto& driver = drive.pulleys[0];
  const auto& driven = drive.pulleys[1];
  figures.present = true;
  figures.driveRDiameter = driver.diameter;
  figures.driveNDiameter = driven.diameter;
  if (driver.origin && driven.origin) {
    figures.centerDistance =
        std::hypot(driver.origin->x - driven.origin->x, driver.origin->y - driven.origin->y);
  }
  figures.driveRSpeed = driver.speed;
  figures.driveNSpeed = driven.speed;
  figures.beltLength = drive.belt.length;
  figures.isCollision = drive.belt.isCollision;
  figures.driveNAdjustable = drive.belt.adjustableIndex != 0;
  return figures;
}

std::optional<ReportData> QuorvaneBeltDataSdkProvider::calculatePdfValues(
    bool tensioning, bool layout, const ReportSettings& settings, const SolutionData& solution) {
  const BeltDriveXY* drive = &session().beltDrive;
  quorvane::PdfSettings packageSettings;
  for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
    packageSettings[it.key().toStdString()] = it.value().toString().toStdString();
  }
  const auto data = _quorvaneBeltData->pdfDataManager.calculatePdfValues(*drive, tensioning, layout,
                                                                         packageSettings, solution);
  if (!data) return std::nullopt;
  ReportData report = toReportData(*data);
  report.isDriveNAdjustable = drive->belt.adjustableIndex == 1;
  return report;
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
