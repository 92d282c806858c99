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

#include "quorvel/provider/belt_values.h"
#include "quorvel/provider/drive_design_kinds.h"
#include "quorvel/provider/report_data.h"
#include "quorvel/provider/session_gate.h"

namespace quorvel {

class BeltDataFacade;
class BeltLibrary;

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
  // Over the library's facade (see BeltDataFacade::openDesignSession).
  explicit QuorvaneBeltDataSdkProvider(std::shared_ptr<BeltLibrary> library,
                                       QObject* parent = nullptr);
  ~QuorvaneBeltDataSdkProvider() override;

  // True when this adapter works on the facade's own session (the facade loads its catalogues).
  bool sharesLibraryWith(const BeltDataFacade& facade) const;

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
  // What a read (or an edit's figures) that cannot see the edits queued behind the running
  // calculation reports besides answering (by default a warning).
  void setStaleRead(SessionGate::StaleRead report) { _gate.setStaleRead(std::move(report)); }

  // Session edits: applied now, or after the running calculation. Those that return figures
  // return the session drive's figures as the call leaves it (a read through the gate, named
  // after the edit).
  DriveFigures initBeltDrive(const std::vector<BeltDriveType>& sections, DriveDesignType type);
  DriveFigures clearBeltDrive();
  DriveFigures calculateData(double driveRSpeed, double driveNSpeed, double centerDistanceMm);
  DriveFigures getBeltDriveData(const ExistingDriveInputs& inputs);
  DriveFigures updateCenterDistance(double centerDistanceMm);
  DriveFigures updateDriveRSpeed(double driveRSpeed);
  // The session drive's figures as they stand.
  DriveFigures getBeltDrive() const;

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

  std::vector<BeltType> loadSynchronousBeltList() const;
  std::vector<BeltType> loadVBeltTypeList() const;

  const std::vector<ServiceFactorDriveData>& getDriveRList() const;
  const std::vector<ServiceFactorDriveData>& getDriveNList() const;
  std::optional<std::map<std::string, double>> getServiceFactorData(int drivenCategory,
                                                                    int driverCategory,
                                                                    bool reduce) const;

  // The report data of `solution` (a row this adapter calculated) on the session drive: the drive
  // layout data (which also carry the tension values) when `layout`, else the belt tensioning
  // data when `tensioning`, else none. Throws what the belt data package throws, and
  // std::invalid_argument for a row that was not calculated here.
  std::optional<ReportData> calculatePdfValues(bool tensioning, bool layout,
                                               const ReportSettings& settings,
                                               const SolutionData& solution);

  // Number texts of the package read by its rule. Lenient: 0 when the text is no number.
  static double parseNumber(const std::string& text);
  static std::optional<double> tryParseNumber(const std::string& text);

  // The door's own hold of the design session, for the door's tests (tests/support reads the
  // session drive through it). What it holds is named only in provider/belt_library.h, which
  // nothing but the door's sources and tests includes.
  const std::shared_ptr<BeltLibrary>& library() const { return _library; }
  // Changes the session as an edit would: queued behind a running calculation.
  void editLibrary(const char* operation, std::function<void(BeltLibrary&)> change);

 private:
  // The session drive's figures, read through the gate as `operation`.
  DriveFigures sessionFigures(const char* operation) const;

  std::shared_ptr<BeltLibrary> _library;
  // The machine lists, as values, made once: the table does not change.
  std::vector<ServiceFactorDriveData> _driveRList;
  std::vector<ServiceFactorDriveData> _driveNList;
  SessionGate _gate;
};

}  // namespace quorvel
