#include "quorvel/belt_results/widgets/drive_solution_summary_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

#include "quorvel/shared/launch_the_url.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/custom_iconed_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/help_dialog.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_overlay.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcHeader, "quorvel.results_header")

void openLink(PlatformChannels* channels, const char* pointer) {
  if (!channels) return;
  try {
    // Started without waiting; a refusal is logged by the launcher, not shown.
    launchTheUrl(*channels, QString::fromStdString(AppSettings::text(pointer)));
  } catch (const std::exception& e) {
    qCWarning(lcHeader) << e.what();
  }
}

}  // namespace

DriveSolutionSummaryHeader::DriveSolutionSummaryHeader(
    BeltResultCubit& results, std::shared_ptr<const DriveHistoryEntity> historyEntity,
    SummaryHeaderScope scope, QWidget* parent)
    : QWidget(parent),
      _results(results),
      _historyEntity(std::move(historyEntity)),
      _scope(std::move(scope)) {
  setObjectName(QStringLiteral("drive_solution_summary_header"));
  markToastHeader(this);
  const QColor primary = ControlTheme::of(this).scheme.primary;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 8, 24, 8);
  row->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("Drive Solution Summary"), this);
  title->setObjectName(QStringLiteral("driveSolutionSummary"));
  title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
  row->addWidget(title);
  row->addStretch(1);

  const auto button = [&](const char* name, LineIcon icon, const QString& label, QColor text,
                          std::optional<QColor> background) {
    CustomIconedButton::Options options;
    options.icon = lineIcon(icon, text);
    options.label = label;
    options.textColor = text;
    options.backgroundColor = background;
    auto* b = new CustomIconedButton(options, this);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
  };
  PlatformChannels* channels = _scope.help.channels;
  button("portal_for_distributors_button", LineIcon::cart,
         QStringLiteral("Portal for Distributors"), Qt::black, std::nullopt)
      ->setOnPressed([channels] { openLink(channels, "/links/distributorPortal"); });
  button("distributor_locator_button", LineIcon::location, QStringLiteral("Distributor Locator"),
         primary, std::nullopt)
      ->setOnPressed([channels] { openLink(channels, "/links/distributorLocator"); });
  button("help_button", LineIcon::info, QStringLiteral("Help"), Qt::white, primary)
      ->setOnPressed([this] {
        auto* dialog = new HelpDialog(_scope.help, this);
        openDialog(dialog, {});
      });
  _saveButton =
      button("save_project_button", LineIcon::bookmark,
             _historyEntity ? QStringLiteral("Update Project") : QStringLiteral("Save Project"),
             primary, std::nullopt);
  static_cast<CustomIconedButton*>(_saveButton)->setOnPressed([this] { saveOrUpdate(); });
  listenState(_results, this, [this](const BeltResultState& state) {
    if (!state.historyEntity || state.historyEntity == _historyEntity) return;
    _historyEntity = state.historyEntity;
    _saveButton->setText(QStringLiteral("Update Project"));
  });
}

QString DriveSolutionSummaryHeader::saveButtonText() const {
  return _saveButton->text();
}

void DriveSolutionSummaryHeader::openDialog(QDialog* dialog,
                                            std::function<void(QDialog*)> onClosed) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  _lastDialog = dialog;
  connect(dialog, &QDialog::finished, this, [dialog, onClosed = std::move(onClosed)] {
    if (onClosed) onClosed(dialog);
  });
  placeBeforeShowing(dialog);
  dialog->open();
}

void DriveSolutionSummaryHeader::saveOrUpdate() {
  if (_results.state().isLoading) return;
  _lastDialog.clear();
  if (_historyEntity) {
    openDialog(new SaveResultDialog(_scope.save, _historyEntity->name, _historyEntity->description,
                                    _historyEntity, false, true, this),
               {});
    return;
  }
  SavedProjectHistory* history = _scope.save.history;
  if (!history || !history->isRepoInitialized()) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("incomplete_profile_dialog"));
    dialog->setWindowTitle(QStringLiteral("Incomplete Profile Setup"));
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Incomplete Profile Setup"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(
        QStringLiteral("Please complete your profile setup to access this feature. \n"
                       "Ensure you are connected to the internet to finalize the setup."),
        dialog));
    auto* ok = new CustomIconedButton({QIcon(), QStringLiteral("OK")}, dialog);
    ok->setOnPressed([dialog] { dialog->accept(); });
    column->addWidget(ok, 0, Qt::AlignRight);
    openDialog(dialog, {});
    return;
  }
  SaveDialogScope scope = _scope.save;
  QPointer<BeltResultCubit> alive(&_results);
  // Once stored, these results are that project: a second press updates it rather than storing
  // another. Results recalculated meanwhile are another design and are left alone.
  std::weak_ptr<const std::vector<BeltResult>> rows = _results.state().beltResultList;
  scope.onProjectSaved = [alive, rows](std::shared_ptr<const DriveHistoryEntity> record) {
    if (!alive || !record) return;
    const auto shown = alive->state().beltResultList;
    if (shown != rows.lock() || alive->state().historyEntity) return;
    alive->setHistoryData(std::move(record));
  };
  auto* dialog = new SaveResultDialog(std::move(scope), std::nullopt, std::nullopt, nullptr, false,
                                      false, this);
  QPointer<DriveSolutionSummaryHeader> self(this);
  openDialog(dialog, [self, history](QDialog* closed) {
    auto* save = static_cast<SaveResultDialog*>(closed);
    if (save->resultText() != QLatin1String(SaveResultDialog::kSuccess)) return;
    QTimer::singleShot(0, [self, history] {
      if (self && self->isVisible()) history->loadNonDeletedRecords();
    });
  });
}

}  // namespace quorvel
