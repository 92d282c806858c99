#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

#include <cmath>
#include <stdexcept>

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/util/number_text.h"
#include "quorvel/provider/belt_data_facade.h"
#include "quorvel/provider/belt_library.h"
#include "quorvel/provider/report_data_mapping.h"

namespace quorvel {

namespace {

std::vector<double> numbersOf(const std::vector<std::string>& texts) {
  std::vector<double> numbers;
  numbers.reserve(texts.size());
  for (const auto& text : texts) numbers.push_back(quorvane::parseLenient(text));
  return numbers;
}

std::vector<ServiceFactorDriveData> machinesOf(
    const std::vector<quorvane::ServiceFactorDriveData>& machines) {
  std::vector<ServiceFactorDriveData> values;
  values.reserve(machines.size());
  for (const auto& machine : machines) values.push_back(toValue(machine));
  return values;
}

// The session drive's figures (mm, rpm).
DriveFigures figuresOf(const quorvane::BeltDriveXY& drive) {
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

}  // namespace

QuorvaneBeltDataSdkProvider::QuorvaneBeltDataSdkProvider(std::shared_ptr<BeltLibrary> library,
                                                         QObject* parent)
    : QObject(parent),
      _library(std::move(library)),
      _driveRList(machinesOf(_library->facade().serviceFactorDataManager.getDriveRList())),
      _driveNList(machinesOf(_library->facade().serviceFactorDataManager.getDriveNList())) {}

QuorvaneBeltDataSdkProvider::~QuorvaneBeltDataSdkProvider() = default;

bool QuorvaneBeltDataSdkProvider::sharesLibraryWith(const BeltDataFacade& facade) const {
  return facade._library == _library;
}

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateResult(
    NewDriveInputs inputs) {
  // The session is set up and copied on this thread; the worker calculates on the copy alone and
  // writes nothing process-wide. The counts are published back on this thread.
  using Manager = quorvane::BeltDataManager;
  using Landing = SessionGate::Landing<CalculationOutcome>;
  auto library = _library;
  std::function<std::function<Landing()>()> prepare = [library, inputs = toLibrary(inputs)] {
    auto prepared = std::make_shared<Manager::PreparedCalculation>(
        library->session().prepareCalculation(inputs));
    return std::function<Landing()>([library, prepared] {
      auto ended = std::make_shared<Manager::CalculationEnd>(
          Manager::runPreparedCalculation(std::move(*prepared), library->runContext()));
      return Landing([ended] { return toValue(Manager::finishCalculation(std::move(*ended))); });
    });
  };
  co_return co_await _gate.calculateThenLand<CalculationOutcome>(std::move(prepare));
}

QCoro::Task<CalculationOutcome> QuorvaneBeltDataSdkProvider::calculateExistingSolutionResult(
    bool strict, double vBeltServiceFactor, double syncServiceFactor) {
  // Copied on this thread, calculated on the copy alone; the pulleys the engines leave and the
  // counts are given to the session back on this thread, before any step asked for after the
  // check.
  using Manager = quorvane::BeltDataManager;
  using Landing = SessionGate::Landing<CalculationOutcome>;
  auto library = _library;
  std::function<std::function<Landing()>()> prepare = [library, strict, vBeltServiceFactor,
                                                       syncServiceFactor] {
    auto prepared = std::make_shared<Manager::PreparedExistingSolution>(
        library->session().prepareExistingSolution(strict, vBeltServiceFactor, syncServiceFactor));
    return std::function<Landing()>([library, prepared] {
      auto ended = std::make_shared<Manager::ExistingSolutionRun>(
          Manager::runPreparedExistingSolution(std::move(*prepared), library->runContext()));
      return Landing([library, ended] {
        return toValue(library->session().finishExistingSolution(std::move(*ended)));
      });
    });
  };
  co_return co_await _gate.calculateThenLand<CalculationOutcome>(std::move(prepare));
}

DriveFigures QuorvaneBeltDataSdkProvider::initBeltDrive(const std::vector<BeltDriveType>& sections,
                                                        DriveDesignType type) {
  quorvane::BeltDataManager::InitBeltDriveParams params;
  params.beltDriveTypeList = std::make_shared<std::vector<quorvane::BeltDriveType>>();
  for (const BeltDriveType& section : sections) {
    params.beltDriveTypeList->push_back(toLibrary(section));
  }
  params.solutionType = type == DriveDesignType::newDriveDesign
                            ? quorvane::TSolutionType::stMultipleGen
                            : quorvane::TSolutionType::stSpecific;
  _gate.edit("initBeltDrive", [this, params] { _library->session().initBeltDrive(params); });
  return sessionFigures("initBeltDrive");
}

DriveFigures QuorvaneBeltDataSdkProvider::clearBeltDrive() {
  _gate.edit("clearBeltDrive", [this] { _library->session().initBeltDrive(); });
  return sessionFigures("clearBeltDrive");
}

DriveFigures QuorvaneBeltDataSdkProvider::calculateData(double driveRSpeed, double driveNSpeed,
                                                        double centerDistanceMm) {
  _gate.edit("calculateData", [this, driveRSpeed, driveNSpeed, centerDistanceMm] {
    _library->session().calculateDiameter(centerDistanceMm, driveNSpeed, driveRSpeed);
  });
  return sessionFigures("calculateData");
}

DriveFigures QuorvaneBeltDataSdkProvider::getBeltDriveData(const ExistingDriveInputs& inputs) {
  _gate.edit("getBeltDriveData",
             [this, inputs = toLibrary(inputs)] { _library->session().getBeltDriveData(inputs); });
  return sessionFigures("getBeltDriveData");
}

DriveFigures QuorvaneBeltDataSdkProvider::updateCenterDistance(double centerDistanceMm) {
  _gate.edit("updateCenterDistance", [this, centerDistanceMm] {
    _library->session().updateCenterDistance(centerDistanceMm);
  });
  return sessionFigures("updateCenterDistance");
}

DriveFigures QuorvaneBeltDataSdkProvider::updateDriveRSpeed(double driveRSpeed) {
  _gate.edit("updateDriveRSpeed",
             [this, driveRSpeed] { _library->session().updateDriveRSpeed(driveRSpeed); });
  return sessionFigures("updateDriveRSpeed");
}

DriveFigures QuorvaneBeltDataSdkProvider::getBeltDrive() const {
  return sessionFigures("getBeltDrive");
}

std::vector<double> QuorvaneBeltDataSdkProvider::getDriveRDiameterList() {
  return _gate.read<std::vector<double>>("getDriveRDiameterList", [this] {
    return numbersOf(_library->session().getDriveDiameterList(0));
  });
}

std::vector<double> QuorvaneBeltDataSdkProvider::getDriveNDiameterList() {
  return _gate.read<std::vector<double>>("getDriveNDiameterList", [this] {
    return numbersOf(_library->session().getDriveDiameterList(1));
  });
}

std::vector<std::string> QuorvaneBeltDataSdkProvider::getBeltLengthList() {
  return _gate.read<std::vector<std::string>>(
      "getBeltLengthList", [this] { return _library->session().getBeltLengthList(); });
}

std::vector<std::string> QuorvaneBeltDataSdkProvider::getBeltWidthGrooveList() {
  return _gate.read<std::vector<std::string>>(
      "getBeltWidthGrooveList", [this] { return _library->session().getBeltWidthGrooveList(); });
}

void QuorvaneBeltDataSdkProvider::setAdjustablePulley(const std::string& pulley) {
  const int index = pulley == "DriveR" ? 0 : 1;
  _gate.edit("setAdjustablePulley",
             [this, index] { _library->session().setAdjustablePulley(index); });
}

void QuorvaneBeltDataSdkProvider::setDriveDirection(const std::string& direction) {
  const auto type = direction == "Clockwise" ? quorvane::TDDirectionType::dtClockwise
                                             : quorvane::TDDirectionType::dtAntiClockwise;
  _gate.edit("setDriveDirection", [this, type] { _library->session().setDriveDirection(type); });
}

void QuorvaneBeltDataSdkProvider::setPowerLoad(double kw) {
  _gate.edit("setPowerLoad", [this, kw] { _library->session().setPowerLoad(kw); });
}

void QuorvaneBeltDataSdkProvider::setServiceFactor(double vBeltServiceFactor,
                                                   double syncServiceFactor) {
  _gate.edit("setServiceFactor", [this, vBeltServiceFactor, syncServiceFactor] {
    _library->session().setServiceFactor(vBeltServiceFactor, syncServiceFactor);
  });
}

void QuorvaneBeltDataSdkProvider::setDriveRFlanged(bool flanged) {
  _gate.edit("setDriveRFlanged",
             [this, flanged] { _library->session().setDriveRFlanged(flanged); });
}

void QuorvaneBeltDataSdkProvider::setDriveNFlanged(bool flanged) {
  _gate.edit("setDriveNFlanged",
             [this, flanged] { _library->session().setDriveNFlanged(flanged); });
}

void QuorvaneBeltDataSdkProvider::setDriveRSpeed(double driveRSpeed) {
  _gate.edit("setDriveRSpeed",
             [this, driveRSpeed] { _library->session().setDriveRSpeed(driveRSpeed); });
}

void QuorvaneBeltDataSdkProvider::setDriveDiameterTeeth(bool isDriver, double value) {
  _gate.edit("setDriveDiameterTeeth", [this, isDriver, value] {
    _library->session().setDriveDiameterTeeth(isDriver, value);
  });
}

void QuorvaneBeltDataSdkProvider::setBeltWidthGroove(const std::string& choice) {
  _gate.edit("setBeltWidthGroove",
             [this, choice] { _library->session().setBeltWidthGroove(choice); });
}

void QuorvaneBeltDataSdkProvider::setBeltLength(const std::string& length) {
  _gate.edit("setBeltLength", [this, length] { _library->session().setBeltLength(length); });
}

void QuorvaneBeltDataSdkProvider::updatePulleyCenterDistance(double centerDistanceMm) {
  _gate.edit("updatePulleyCenterDistance", [this, centerDistanceMm] {
    _library->session().updatePulleyCenterDistance(centerDistanceMm);
  });
}

bool QuorvaneBeltDataSdkProvider::isStockBeltLengthInch() const {
  return _gate.read<bool>("isStockBeltLengthInch",
                          [this] { return _library->session().isStockBeltLengthInch(); });
}

bool QuorvaneBeltDataSdkProvider::isClassicalExistingSelected() const {
  return _gate.read<bool>("isClassicalExistingSelected",
                          [this] { return _library->session().isClassicalExistingSelected(); });
}

std::vector<BeltType> QuorvaneBeltDataSdkProvider::loadSynchronousBeltList() const {
  return _gate.read<std::vector<BeltType>>("loadSynchronousBeltList", [this] {
    return toValues(_library->session().loadSynchronousBeltList());
  });
}

std::vector<BeltType> QuorvaneBeltDataSdkProvider::loadVBeltTypeList() const {
  return _gate.read<std::vector<BeltType>>(
      "loadVBeltTypeList", [this] { return toValues(_library->session().loadVBeltTypeList()); });
}

const std::vector<ServiceFactorDriveData>& QuorvaneBeltDataSdkProvider::getDriveRList() const {
  return _driveRList;
}

const std::vector<ServiceFactorDriveData>& QuorvaneBeltDataSdkProvider::getDriveNList() const {
  return _driveNList;
}

std::optional<std::map<std::string, double>> QuorvaneBeltDataSdkProvider::getServiceFactorData(
    int drivenCategory, int driverCategory, bool reduce) const {
  using Factors = std::optional<std::map<std::string, double>>;
  return _gate.read<Factors>("getServiceFactorData", [&]() -> Factors {
    auto values = _library->facade().serviceFactorDataManager.getServiceFactorData(
        drivenCategory, driverCategory, reduce);
    if (!values) return std::nullopt;
    return std::map<std::string, double>(values->begin(), values->end());
  });
}

DriveFigures QuorvaneBeltDataSdkProvider::sessionFigures(const char* operation) const {
  return _gate.read<DriveFigures>(operation,
                                  [this] { return figuresOf(_library->session().beltDrive); });
}

std::optional<ReportData> QuorvaneBeltDataSdkProvider::calculatePdfValues(
    bool tensioning, bool layout, const ReportSettings& settings, const SolutionData& solution) {
  if (!solution.record) {
    throw std::invalid_argument("No report data for a row that was not calculated");
  }
  quorvane::PdfSettings packageSettings;
  for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
    packageSettings[it.key().toStdString()] = it.value().toString().toStdString();
  }
  return _gate.read<std::optional<ReportData>>(
      "calculatePdfValues", [&]() -> std::optional<ReportData> {
        const quorvane::BeltDriveXY& drive = _library->session().beltDrive;
        const auto data = _library->facade().pdfDataManager.calculatePdfValues(
            drive, tensioning, layout, packageSettings, solution.record->row);
        if (!data) return std::nullopt;
        ReportData report = toReportData(*data);
        report.isDriveNAdjustable = drive.belt.adjustableIndex == 1;
        return report;
      });
}

double QuorvaneBeltDataSdkProvider::parseNumber(const std::string& text) {
  return quorvane::parseLenient(text);
}

std::optional<double> QuorvaneBeltDataSdkProvider::tryParseNumber(const std::string& text) {
  return quorvane::tryParseDouble(text);
}

void QuorvaneBeltDataSdkProvider::editLibrary(const char* operation,
                                              std::function<void(BeltLibrary&)> change) {
  _gate.edit(operation, [library = _library, change = std::move(change)] { change(*library); });
}

}  // namespace quorvel
