// The application's one door to the belt data package: forwards to the design session and the
// service-factor table of the package facade, translating a few application values on the way.
// Callers get values (the drive's figures, value lists, report data), never the session drive:
// every edit and read runs on the caller's (the UI) thread. Calculations run on one serial worker
// thread, one at a time, on copies made on the UI thread, and write nothing shared; what an
// existing-drive check gives the session drive is taken on the UI thread when it ends. A session
// edit asked for while a calculation runs is applied when it ends (see SessionGate): the figures
// it returns then are those the drive has before it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/provider/drive_design_type.h"
#include "quorvel/provider/report_data.h"
#include "quorvel/provider/session_gate.h"

namespace quorvel {

using BeltDriveXY = quorvane::BeltDriveXY;
using BeltDriveType = quorvane::BeltDriveType;
using ServiceFactorDriveData = quorvane::ServiceFactorDriveData;
using SolutionData = quorvane::SolutionData;
using NewDriveInputs = quorvane::NewDriveInputs;
using ExistingDriveInputs = quorvane::ExistingDriveInputs;

// Why candidates were turned down in one calculation; read together with its rows. For an
// existing drive whose one candidate a rule of its line rejects, `existingDriveReason` names the
// rule (a text of the package's own, kept for the life of the process).
using RejectionCounts = quorvane::RejectionCounts;

// One calculation's rows and its rejection counts, as the package hands them over together.
struct CalculationOutcome {
  std::vector<SolutionData> rows;
  RejectionCounts rejections;
};

// Plain figures of the session drive for drawing and checks (mm, rpm); `present` is false for
// no drive.
struct DriveFigures {
  bool present = false;
  double driveRDiameter = 0;
  double driveNDiameter = 0;
  double centerDistance = 0;  // between the pulley origins
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  double beltLength = 0;
  bool isCollision = false;
  bool driveNAdjustable = true;

  bool operator==(const DriveFigures&) const = default;
};

class QuorvaneBeltDataSdkProvider : public QObject {
 public:
  explicit QuorvaneBeltDataSdkProvider(std::shared_ptr<quorvane::QuorvaneBeltData> data,
                                       QObject* parent = nullptr);

  const std::shared_ptr<quorvane::QuorvaneBeltData>& quorvaneBeltData() const {
    return _quorvaneBeltData;
  }

  // Calculations: on the serial worker, after the caller's current step has finished and after
  // every calculation and edit asked for before. The package's exceptions arrive at the
  // awaiting caller.
  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs inputs);
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool strict,
                                                                  double vBeltServiceFactor,
                                                                  double syncServiceFactor);

  // True while a calculation works on the session drive: edits wait for it to end.
  bool calculationRunning() const { return _gate.calculationRunning(); }
  // What an edit during a calculation reports besides being queued (by default a warning, and a
  // failed assertion in debug builds).
  void setEditDuringCalculation(SessionGate::EditDuringCalculation check) {
    _gate.setEditDuringCalculation(std::move(check));
  }

  // Session edits: applied now, or after the running calculation. Those that return figures
  // return the session drive's figures as the call leaves it.
  DriveFigures initBeltDrive(const std::vector<BeltDriveType>& sections, DriveDesignType type);
  DriveFigures clearBeltDrive();
  DriveFigures calculateData(double driveRSpeed, double driveNSpeed, double centerDistanceMm);
  DriveFigures getBeltDriveData(const ExistingDriveInputs& inputs);
  DriveFigures updateCenterDistance(double centerDistanceMm);
  DriveFigures updateDriveRSpeed(double driveRSpeed);
  // The session drive's figures as they stand.
  DriveFigures getBeltDrive() const;
  // A copy of the whole session drive, with records of its own, for checks that need more than
  // its figures.
  BeltDriveXY sessionDriveCopy() const;
  // Changes the session drive directly, as an edit: only for tests that set up a drive no form
  // input gives.
  void changeSessionDriveForTesting(std::function<void(BeltDriveXY&)> change);

  std::vector<double> getDriveRDiameterList();
  std::vector<double> getDriveNDiameterList();
  std::vector<std::string> getBeltLengthList();
  std::vector<std::string> getBeltWidthGrooveList();
  // "DriveR" selects pulley 0; any other text pulley 1.
  void setAdjustablePulley(const std::string& pulley);
  // "Clockwise" is clockwise; any other text anticlockwise.
  void setDriveDirection(const std::string& direction);

  // Session edits of an existing drive.
  void setPowerLoad(double kw);
  void setServiceFactor(double vBeltServiceFactor, double syncServiceFactor);
  void setDriveRFlanged(bool flanged);
  void setDriveNFlanged(bool flanged);
  void setDriveRSpeed(double driveRSpeed);
  void setDriveDiameterTeeth(bool isDriver, double value);
  void setBeltWidthGroove(const std::string& choice);
  void setBeltLength(const std::string& length);
  void updatePulleyCenterDistance(double centerDistanceMm);
  bool isStockBeltLengthInch() const;
  bool isClassicalExistingSelected() const;

  std::vector<quorvane::BeltType> loadSynchronousBeltList() const;
  std::vector<quorvane::BeltType> loadVBeltTypeList() const;

  const std::vector<ServiceFactorDriveData>& getDriveRList() const;
  const std::vector<ServiceFactorDriveData>& getDriveNList() const;
  std::optional<std::map<std::string, double>> getServiceFactorData(int drivenCategory,
                                                                    int driverCategory,
                                                                    bool reduce) const;

  // The report data of `solution` on the session drive: the drive layout data (which also carry
  // the tension values) when `layout`, else the belt tensioning data when `tensioning`, else
  // none. Throws what the belt data package throws.
  std::optional<ReportData> calculatePdfValues(bool tensioning, bool layout,
                                               const ReportSettings& settings,
                                               const SolutionData& solution);

  // Number texts handed to the package: shortest round trip, ".0" for whole numbers.
  static std::string decimalText(double value);
  // Lenient: 0 when the text is no number.
  static double parseNumber(const std::string& text);
  static std::optional<double> tryParseNumber(const std::string& text);

 private:
  quorvane::BeltDataManager& session() { return _quorvaneBeltData->beltDataManger; }
  const quorvane::BeltDataManager& session() const { return _quorvaneBeltData->beltDataManger; }

  DriveFigures sessionFigures() const { return figuresOf(session().beltDrive); }
  static DriveFigures figuresOf(const BeltDriveXY& drive);

  std::shared_ptr<quorvane::QuorvaneBeltData> _quorvaneBeltData;
  SessionGate _gate;
};

}  // namespace quorvel
