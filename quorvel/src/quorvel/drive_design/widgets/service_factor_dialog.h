// Picks the service factor: driver and driven machine types (each with a search that waits for
// a pause in typing), the operating condition with its factors, and Proceed hands the pair to
// the drive design. Back and the close cross restore the values the dialog opened with.
#pragma once

#include <optional>

#include <QDialog>

#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/models/usage_events.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace quorvel {

class RadioGroupKeys;

class ServiceFactorDialog : public QDialog {
 public:
  static constexpr int kSearchPauseMs = 1500;

  ServiceFactorDialog(ServiceFactorCubit& serviceFactorCubit, DriveDesignCubit& driveDesignCubit,
                      UsageLogger log, QWidget* parent = nullptr);
  // Listeners end before the members they use go.
  ~ServiceFactorDialog() override;

  // Runs the searches waiting for the pause now (the pause itself is not part of a test).
  void flushPendingSearch();
  bool isSearchPending() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct SearchPanel {
    QWidget* panel = nullptr;
    QLineEdit* field = nullptr;
    QTimer* timer = nullptr;
    QVBoxLayout* rows = nullptr;
    QWidget* rowHost = nullptr;
    QScrollArea* scroll = nullptr;
    bool driver = true;
    // The entries shown, by id, with their radios: a choice only moves the marks.
    std::vector<std::string> shownIds;
    std::vector<QRadioButton*> radios;
    RadioGroupKeys* keys = nullptr;  // one Tab stop for the list, arrows inside
  };
  QWidget* buildPanel(SearchPanel& panel, const QString& title, const QString& hint);
  QWidget* buildCard(OperatingCondition condition);
  void runSearch(SearchPanel& panel);
  void rebuild(const ServiceFactorState& state);
  void rebuildRows(SearchPanel& panel, const DriveTypeItems& items);
  // Scrolls the list just enough to show its chosen entry, if it has one.
  void showChosen(SearchPanel& panel);
  void proceed();
  void back(bool logIt);

  ServiceFactorCubit& _serviceFactor;
  DriveDesignCubit& _driveDesign;
  UsageLogger _log;
  Subscription _subscription;
  SearchPanel _driverPanel;
  SearchPanel _drivenPanel;
  QRadioButton* _conditionRadios[3] = {};
  RadioGroupKeys* _conditionKeys = nullptr;
  QLabel* _syncValues[3] = {};
  QLabel* _vBeltValues[3] = {};
  // What the dialog opened with.
  std::optional<ServiceFactorDriveData> _openDriver;
  std::optional<ServiceFactorDriveData> _openDriven;
  OperatingCondition _openCondition;
  double _openSync;
  double _openVBelt;
};

}  // namespace quorvel
