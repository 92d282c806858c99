// Step 2 of the design road: the form of a new or an existing drive beside its live drawing
// and three footer figures; Proceed checks the design, captures the drawing for the report and
// hands over to the results.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/models/usage_events.h"

class QLabel;
class QPushButton;

namespace quorvel {

class CustomElevatedButton;
class DriveForm;
class DriveLayout;
class ExistingDriveLayout;

struct DriveDesignScreenArgs {
  std::optional<QString> id;             // the saved project being edited
  std::optional<std::string> dimension;  // profile values
  std::optional<std::string> power;
  std::optional<std::string> force;
  UsageLogger log;
  // The screen view when it opens; `log` when unset.
  UsageLogger logScreenView;
  // Runs `task` after `delayMs` unless `context` died; QTimer::singleShot when unset (tests run
  // the pause at once).
  std::function<void(int delayMs, QObject* context, std::function<void()> task)> schedule;
  // Opens the results (with "id" for a saved project) with the captured drawing.
  std::function<void(const QImage& drawing, const std::optional<QString>& id)> onProceed;
  std::function<void()> onBack;
};

class DriveDesignScreen : public QWidget {
 public:
  DriveDesignScreen(DriveDesignCubit& cubit, ServiceFactorCubit& serviceFactorCubit,
                    DriveDesignScreenArgs args, QWidget* parent = nullptr);
  // Listeners end before the members they use go.
  ~DriveDesignScreen() override;

  DriveLayout* driveLayout() const { return _drawing; }
  bool isProceedEnabled() const;
  // Opens the service factor dialog (modal, closed only through its buttons).
  void openServiceFactorDialog();

 protected:
  // The drawing's scale follows the screen's width, not only the edits.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onState(const DriveDesignState& state);
  void refreshDrawing(const DriveDesignState& state);
  void refreshFooter(const DriveDesignState& state);
  void refreshProceed();
  void onProceedPressed();
  void proceedNext();
  // A warning (Cancel + OK) or error (OK) box; `done` gets true for OK.
  void showDialog(bool warning, const QString& title, const QString& message,
                  std::function<void(bool ok)> done);
  void log(const QString& event) const;

  DriveDesignCubit& _cubit;
  ServiceFactorCubit& _serviceFactor;
  DriveDesignScreenArgs _args;
  bool _existing = false;
  bool _proceedBusy = false;
  DriveForm* _form = nullptr;
  // The same form when the drive is an existing one (it knows whether the length is stock).
  ExistingDriveLayout* _existingForm = nullptr;
  DriveLayout* _drawing = nullptr;
  QLabel* _footerValues[3] = {};
  QLabel* _footerTitles[3] = {};
  CustomElevatedButton* _proceed = nullptr;
  QLabel* _proceedReason = nullptr;
  QLabel* _restoreNotice = nullptr;
  Subscription _subscription;
};

}  // namespace quorvel
