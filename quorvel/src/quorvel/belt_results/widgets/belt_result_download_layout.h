// The white bar above the results grid: report formats, customer information, the limited
// solutions mode of an existing drive, the report download and clearing the grid's filters.
// It keeps no state of its own: it is rebuilt from every results state.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "quorvel/belt_results/state/belt_result_cubit.h"

class QCheckBox;

namespace quorvel {

class CustomIconedButton;
class CustomOutlinedButton;

struct DownloadLayoutScope {
  // Whether an existing drive is being designed.
  std::function<bool()> isExistingDriveDesign;
  // The design's (V-belt, synchronous) service factors, for the limited-solutions recalculation.
  std::function<std::pair<std::optional<double>, std::optional<double>>()> serviceFactors;
  // A copy of the user's profile map (empty when there is none).
  std::function<ReportSettings()> profileSettings;
};

class BeltResultDownloadLayout : public QWidget {
 public:
  BeltResultDownloadLayout(BeltResultCubit& results, DownloadLayoutScope scope,
                           QWidget* parent = nullptr);

  static bool isDownloadEnabled(const BeltResultState& state);
  // The customer information dialog of the last "Info" press.
  QPointer<QDialog> customerInfoDialog() const { return _dialog; }

 private:
  void build(const BeltResultState& state);
  void download();

  BeltResultCubit& _results;
  DownloadLayoutScope _scope;
  QCheckBox* _all = nullptr;
  QCheckBox* _table = nullptr;
  QCheckBox* _layout = nullptr;
  QCheckBox* _tension = nullptr;
  QWidget* _limitedOn = nullptr;
  QWidget* _limitedOff = nullptr;
  CustomIconedButton* _download = nullptr;
  QPointer<QDialog> _dialog;
};

}  // namespace quorvel
