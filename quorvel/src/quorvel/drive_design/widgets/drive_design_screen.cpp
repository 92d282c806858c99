#include "quorvel/drive_design/widgets/drive_design_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/drive_design/models/proceed_checks.h"
#include "quorvel/drive_design/state/drive_input_check.h"
#include "quorvel/drive_design/widgets/drive_form_blocks.h"
#include "quorvel/drive_design/widgets/existing_drive_layout.h"
#include "quorvel/drive_design/widgets/new_drive_layout.h"
#include "quorvel/drive_design/widgets/service_factor_dialog.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/widgets/belt_selection_header.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/dialog_focus.h"
#include "quorvel/shared/widgets/drive_painter.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

constexpr int kCollisionPauseMs = 300;

QWidget* designHeader(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(24, 20, 24, 8);
  auto* t = new QLabel(title, box);
  t->setStyleSheet(QStringLiteral("font-size:16px; font-weight:600;"));
  auto* s = new QLabel(subtitle, box);
  s->setStyleSheet(QStringLiteral("font-size:12px; color:#757575;"));
  col->addWidget(t);
  col->addWidget(s);
  return box;
}

QWidget* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
  return line;
}

}  // namespace

DriveDesignScreen::DriveDesignScreen(DriveDesignCubit& cubit,
                                     ServiceFactorCubit& serviceFactorCubit,
                                     DriveDesignScreenArgs args, QWidget* parent)
    : QWidget(parent), _cubit(cubit), _serviceFactor(serviceFactorCubit), _args(std::move(args)) {
  setObjectName(QStringLiteral("drive_design_screen"));
  // White through the palette: a style sheet's background would reach every child and strip
  // the scroll bars and check boxes of their drawing.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  _cubit.initialize(_args.dimension, _args.power, _args.force);
  _existing = _cubit.state().isExisting();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 8, 16, 12);
  // The same three-step header as the belt selection and results pages, at step 2.
  auto* header = new BeltSelectionHeader(
      _existing ? QStringLiteral("Existing Drive Design") : QStringLiteral("New Drive Design"), 2,
      this);
  header->setObjectName(QStringLiteral("belt_type_header"));
  root->addWidget(header);

  auto* panels = new QHBoxLayout;
  auto* left = new QFrame(this);
  left->setObjectName(QStringLiteral("drive_specs_panel"));
  left->setStyleSheet(QStringLiteral("#drive_specs_panel{border:1px solid #E0E0E0;}"));
  auto* leftCol = new QVBoxLayout(left);
  leftCol->addWidget(designHeader(QStringLiteral("Drive Specs"),
                                  QStringLiteral("Enter drive inputs. * fields are mandatory"),
                                  left));
  leftCol->addWidget(divider(left));
  auto* scroll = new QScrollArea(left);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Tab goes from control to control (the area scrolls each into view), never to the area.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto open = [this] { openServiceFactorDialog(); };
  auto logger = [this](const QString& e) { log(e); };
  if (_existing) {
    _existingForm = new ExistingDriveLayout(_cubit, open, logger, scroll);
    _form = _existingForm;
  } else {
    _form = new NewDriveLayout(_cubit, open, logger, scroll);
  }
  _form->onValidityChanged = [this](bool) { refreshProceed(); };
  scroll->setWidget(_form);
  // The form stands on the screen's white, as the drawing panel does.
  scroll->widget()->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  leftCol->addWidget(scroll, 1);
  panels->addWidget(left, 1);

  auto* right = new QFrame(this);
  right->setObjectName(QStringLiteral("drive_layout_panel"));
  right->setStyleSheet(QStringLiteral("#drive_layout_panel{border:1px solid #E0E0E0;}"));
  auto* rightCol = new QVBoxLayout(right);
  rightCol->addWidget(designHeader(QStringLiteral("Drive Layout"),
                                   QStringLiteral("Power Transfer Simplified: Explore the Art of "
                                                  "Drive Layout"),
                                   right));
  rightCol->addWidget(divider(right));
  _drawing = new DriveLayout(right);
  rightCol->addWidget(_drawing, 1);
  rightCol->addWidget(divider(right));
  auto* footer = new QHBoxLayout;
  const char* keys[3] = {"load_icon", "min_cc_icon", "mac_cc_icon"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      auto* sep = new QFrame(right);
      sep->setFrameShape(QFrame::VLine);
      sep->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
      footer->addWidget(sep);
    }
    auto* cell = new QWidget(right);
    cell->setObjectName(QString::fromLatin1(keys[i]));
    auto* cellCol = new QVBoxLayout(cell);
    _footerTitles[i] = new QLabel(cell);
    _footerTitles[i]->setStyleSheet(QStringLiteral("color:#757575; font-size:11px;"));
    _footerValues[i] = new QLabel(cell);
    _footerValues[i]->setTextFormat(Qt::PlainText);
    _footerValues[i]->setObjectName(QStringLiteral("footer_value_%1").arg(i + 1));
    _footerValues[i]->setStyleSheet(QStringLiteral("font-weight:600; font-size:14px;"));
    cellCol->addWidget(_footerTitles[i]);
    cellCol->addWidget(_footerValues[i]);
    footer->addWidget(cell, 1);
  }
  rightCol->addLayout(footer);
  rightCol->addWidget(divider(right));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* back = new CustomOutlinedButton(QStringLiteral("Back"), right);
  back->setObjectName(QStringLiteral("cancel_button"));
  back->setOnPressed([this] {
    log(QStringLiteral("back_to_belt_selection"));
    if (_args.onBack) _args.onBack();
  });
  // Always pressable: the action repeats the test; the look tells whether it will pass.
  _proceed = new CustomElevatedButton(QStringLiteral("Proceed"), right);
  _proceed->setObjectName(QStringLiteral("proceed_with_belt_selection_button"));
  _proceed->setOnPressed([this] { onProceedPressed(); });
  // Muted on the white page: the theme's fill for filled buttons that are not enabled.
  _proceed->setDisabledColor(ControlTheme::of(this).color(&velmora::QvelColors::disabledFill,
                                                          QColor(0x1B, 0x20, 0x1F, 0x1D)));
  buttons->addWidget(back);
  buttons->addSpacing(12);
  buttons->addWidget(_proceed);
  rightCol->addLayout(buttons);
  // What keeps Proceed from passing (a number out of range, as a saved project may hold), and
  // what the user should know about a reopened project: said on the page, not only in a tip.
  _proceedReason = new QLabel(right);
  _proceedReason->setObjectName(QStringLiteral("proceed_blocked_message"));
  _proceedReason->setTextFormat(Qt::PlainText);
  _proceedReason->setWordWrap(true);
  _proceedReason->setStyleSheet(QStringLiteral("color:#B00020;"));
  _proceedReason->hide();
  rightCol->addWidget(_proceedReason);
  _restoreNotice = new QLabel(right);
  _restoreNotice->setObjectName(QStringLiteral("restored_project_notice"));
  _restoreNotice->setTextFormat(Qt::PlainText);
  _restoreNotice->setWordWrap(true);
  _restoreNotice->setStyleSheet(QStringLiteral("color:#8A4B00;"));
  _restoreNotice->hide();
  rightCol->addWidget(_restoreNotice);
  panels->addWidget(right, 1);
  root->addLayout(panels, 1);

  const auto& s = _cubit.state();
  _form->initializeFields(s);
  _subscription =
      listenState(_cubit, this, [this](const DriveDesignState& state) { onState(state); });
  refreshDrawing(s);
  refreshFooter(s);
  refreshProceed();
  if (_args.logScreenView) {
    _args.logScreenView(QStringLiteral("drive_specs_screen"));
  } else {
    log(QStringLiteral("drive_specs_screen"));
  }
}

void DriveDesignScreen::log(const QString& event) const {
  if (_args.log) _args.log(event);
}

void DriveDesignScreen::onState(const DriveDesignState& s) {
  if (s.serviceFactorChangedFlag.value_or(false)) {
    _form->writeServiceFactors(s);
    if (s.clearServiceFactorDriveType) {
      _serviceFactor.updateServiceFactorCustomValues(s.serviceFactorSynchronous.value_or(0),
                                                     s.serviceFactorVBelt.value_or(0));
    }
  }
  if (s.updateTextFields) {
    _form->updateTextFields(s);
  }
  refreshDrawing(s);
  refreshFooter(s);
  refreshProceed();
}

void DriveDesignScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_drawing) refreshDrawing(_cubit.state());
}

void DriveDesignScreen::refreshDrawing(const DriveDesignState& s) {
  const auto f = s.figures();
  DrivePainterInput input;
  input.driveRSpeed = f.present ? f.driveRSpeed : s.driveRSpeed;
  input.driveNSpeed = f.present ? f.driveNSpeed : s.driveNSpeed;
  input.geometry.driveRDiameter = f.driveRDiameter;
  input.geometry.driveNDiameter = f.driveNDiameter;
  input.geometry.centerDistance = s.centerDistance;
  input.geometry.centerDistanceUnit = s.lengthUnitOf(DriveSpecField::centerDistance);
  input.geometry.hasCollision = f.isCollision;
  input.geometry.isDriveNAdjustable = s.adjustableDrive == "DriveN";
  input.geometry.imageScaleFactor = std::clamp(width() / 1280.0, 0.4, 1.5);
  _drawing->setInput(input);
}

void DriveDesignScreen::refreshFooter(const DriveDesignState& s) {
  auto unit = [&](DriveSpecField field) { return unitText(s, field); };
  _footerTitles[0]->setText(QStringLiteral("Load"));
  _footerValues[0]->setText(formatDouble(s.engineLoad) + QStringLiteral(" ") +
                            unitLabel(s.loadUnit()));
  if (!s.isExisting()) {
    _footerTitles[1]->setText(QStringLiteral("Min. CC Travel Distance*"));
    _footerValues[1]->setText(formatDouble(s.minCCTravelDistance) + QStringLiteral(" ") +
                              unit(DriveSpecField::minCCTravelDistance));
    _footerTitles[2]->setText(QStringLiteral("Max. CC Travel Distance*"));
    _footerValues[2]->setText(formatDouble(s.maxCCTravelDistance) + QStringLiteral(" ") +
                              unit(DriveSpecField::maxCCTravelDistance));
    return;
  }
  const bool sync = s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
  _footerTitles[1]->setText(QStringLiteral("Belt Length"));
  _footerValues[1]->setText(formatLength(s.actualBeltLength) + QStringLiteral(" ") +
                            unit(DriveSpecField::centerDistance));
  _footerTitles[2]->setText(sync ? QStringLiteral("Belt Width") : QStringLiteral("Groove Count"));
  QString width = QString::fromStdString(s.selectedBeltWidthOrGroove);
  if (sync && QuorvaneBeltDataSdkProvider::tryParseNumber(s.selectedBeltWidthOrGroove)) {
    width += QStringLiteral(" ") + unit(DriveSpecField::beltWidth);
  }
  _footerValues[2]->setText(width);
}

bool DriveDesignScreen::isProceedEnabled() const {
  const auto& s = _cubit.state();
  return s.isServiceFactorEnabled && !s.isServiceFactorEmpty && _form->isFormValid() &&
         outOfRangeInput(s).isEmpty();
}

void DriveDesignScreen::refreshProceed() {
  const bool enabled = isProceedEnabled() && !_proceedBusy;
  _proceed->setProperty("proceedEnabled", enabled);
  // A number the fields cannot show in range (a saved project, a unit change) is named here.
  const QString outOfRange = outOfRangeInput(_cubit.state());
  _proceed->setToolTip(outOfRange);
  _proceed->setIsEnabled(enabled);
  _proceedReason->setText(outOfRange);
  _proceedReason->setVisible(!outOfRange.isEmpty());
  const QString notice = QString::fromStdString(_cubit.state().restoreNotice);
  _restoreNotice->setText(notice);
  _restoreNotice->setVisible(!notice.isEmpty());
}

void DriveDesignScreen::openServiceFactorDialog() {
  auto* dialog = new ServiceFactorDialog(_serviceFactor, _cubit, _args.log, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  returnFocusOnClose(dialog);
  placeBeforeShowing(dialog);
  dialog->open();
}

void DriveDesignScreen::showDialog(bool warning, const QString& title, const QString& message,
                                   std::function<void(bool ok)> done) {
  // The application's own error dialog; `title` names the window for assistive tools.
  auto* dialog = new ErrorDialog({.message = message, .isWarning = warning}, this);
  dialog->setObjectName(warning ? QStringLiteral("warning_dialog")
                                : QStringLiteral("error_dialog"));
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this,
          [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
  returnFocusOnClose(dialog);
  placeBeforeShowing(dialog);
  dialog->open();
}

void DriveDesignScreen::onProceedPressed() {
  if (_proceedBusy || !isProceedEnabled()) return;
  const auto& s = _cubit.state();
  const bool collision = s.figures().isCollision;
  auto collisionThenProceed = [this] {
    _proceedBusy = true;
    refreshProceed();
    showDialog(true, QStringLiteral("Warning"), QStringLiteral("Collision Detected"), [this](bool) {
      auto next = [this] {
        log(QStringLiteral("proceed_with_collision"));
        proceedNext();
      };
      if (_args.schedule) {
        _args.schedule(kCollisionPauseMs, this, next);
      } else {
        QTimer::singleShot(kCollisionPauseMs, this, next);
      }
    });
  };
  if (!s.isExisting()) {
    if (s.isElectricMotorStandard && !isStandardMotorSpeed(s.driveRSpeed)) {
      log(QStringLiteral("substandard_speed_error"));
      showDialog(false, QStringLiteral("Error"),
                 QStringLiteral("The acceptable DriveR Speed ranges for electric motor "
                                "applications are as follows:  850 to 900, 1140 to 1200, 1725 to "
                                "1800 and 3450 to 3600 rpm. Change the speed to an acceptable "
                                "value or uncheck the electric motor standard box."),
                 [](bool) {});
      return;
    }
    if (s.figures().present && collision) {
      collisionThenProceed();
      return;
    }
    log(QStringLiteral("proceed_with_specs"));
    proceedNext();
    return;
  }
  // An existing drive: a special belt length and a collision each need the user's consent,
  // whatever the belt length.
  auto collisionCheck = [this, collision] {
    if (!collision) {
      log(QStringLiteral("proceed_with_specs"));
      proceedNext();
      return;
    }
    _proceedBusy = true;
    refreshProceed();
    showDialog(true, QStringLiteral("Warning"), QStringLiteral("Collision Detected"),
               [this](bool ok) {
                 _proceedBusy = false;
                 refreshProceed();
                 if (!ok) return;
                 log(QStringLiteral("proceed_with_collision"));
                 proceedNext();
               });
  };
  if (!_existingForm->isStockBeltLength()) {
    _proceedBusy = true;
    refreshProceed();
    showDialog(true, QStringLiteral("Warning"),
               QStringLiteral("Special belt length. Accept or cancel and set stock belt length!"),
               [this, collisionCheck](bool ok) {
                 _proceedBusy = false;
                 refreshProceed();
                 if (ok) collisionCheck();
               });
    return;
  }
  collisionCheck();
}

void DriveDesignScreen::proceedNext() {
  _proceedBusy = false;
  refreshProceed();
  const QImage image = _drawing->capture();
  if (_cubit.state().isExisting()) _cubit.reCalculateParameter();
  if (_args.onProceed) _args.onProceed(image, _args.id);
}

DriveDesignScreen::~DriveDesignScreen() {
  _subscription.cancel();
}

}  // namespace quorvel
