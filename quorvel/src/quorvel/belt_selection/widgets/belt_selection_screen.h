// Step 1 of the design road: the belt sections to design with, in a V-belt and a synchronous
// panel narrowed by a search, then on to the drive design. Opened for a saved project it first
// puts the project's inputs back into the design and service-factor holders. Everything shown
// lives in the app-wide selection holder; the screen keeps only its search field.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"
#include "quorvel/belt_selection/widgets/tutorial_dialog.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/models/usage_events.h"

class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class BeltFamilyPanel;
class BeltTypeSearchBar;
class CustomElevatedButton;

struct ProfileUnits {
  std::optional<std::string> dimension;
  std::optional<std::string> power;
  std::optional<std::string> force = std::nullopt;
};

struct BeltSelectionScreenArgs {
  std::optional<QString> id;  // the saved project to show
  // The profile's "dimension", "power" and "force" entries, each none when absent.
  std::function<ProfileUnits()> profileUnits;
  // Pushes the drive design (the saved one with `id`).
  std::function<void(const std::optional<QString>& id)> openDriveDesign;
  std::function<void()> goToDashboard;
  std::function<void()> back;  // pops the page
  // Whether the app-wide busy overlay is up (the loading view then stays empty).
  std::function<bool()> isBusyOverlayShown;
  UsageLogger logEvent;
  UsageLogger logScreenView;
};

class BeltSelectionScreen : public QWidget {
 public:
  BeltSelectionScreen(BeltTypeSelectionBloc& bloc, DriveDesignCubit& design,
                      ServiceFactorCubit& serviceFactor, BeltSelectionScreenArgs args,
                      QWidget* parent = nullptr);

  BeltTypeSearchBar* searchBar() const { return _searchBar; }
  bool isProceedEnabled() const;
  // The family guide dialog now open, if any.
  TutorialDialog* openTutorial() const { return _tutorial; }
  void showTutorial(bool vBelt);

  // The design type and sections the selection stands for.
  static std::pair<DriveDesignType, std::vector<BeltDriveType>> designOf(const BeltStateModel& m);

 private:
  void onState(const BeltTypeSelectionState& state);
  void build(const BeltStateModel& model);
  void setDriveSpecFromHistory(const std::shared_ptr<DriveHistoryEntity>& record);
  void showFetchFailure(const std::string& message);
  void proceed();
  void goBack();
  void log(const QString& event) const;

  BeltTypeSelectionBloc& _bloc;
  DriveDesignCubit& _design;
  ServiceFactorCubit& _serviceFactor;
  BeltSelectionScreenArgs _args;
  QStackedWidget* _pages = nullptr;
  QWidget* _loadingPage = nullptr;
  QWidget* _spinner = nullptr;
  QVBoxLayout* _headerSlot = nullptr;
  QPointer<QWidget> _header;
  BeltTypeSearchBar* _searchBar = nullptr;
  BeltFamilyPanel* _panel[2] = {nullptr, nullptr};
  CustomElevatedButton* _proceed = nullptr;
  QPointer<TutorialDialog> _tutorial;
  std::optional<bool> _headerExisting;
  bool _failureShown = false;
};

}  // namespace quorvel
