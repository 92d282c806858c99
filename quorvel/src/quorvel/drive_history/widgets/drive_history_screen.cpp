/*
 * Lays out the history page once and then updates it from the cubit's state. The constructor makes
 * the widgets and binds build(), which shows, hides and fills them. A click in the grid opens a
 * dialog, whose callbacks lead to copy, update or remove; these call the cubit or the caller's
 * actions and tell outcomes in a toast. Such work can end after the page is gone, so its callbacks
 * hold a QPointer to the page.
 */
#include "quorvel/drive_history/widgets/drive_history_screen.h"

#include "quorvel/drive_history/models/unreadable_projects.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/notice_label.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/toast_overlay.h"

namespace quorvel {

namespace {

// Runs the holder's operation and reports its real outcome, unless the screen went first.
template <typename T>
QCoro::Task<> reportOutcome(QPointer<DriveHistoryScreen> screen, QCoro::Task<Result<T>> work,
                            std::type_identity_t<std::function<void(const Result<T>&)>> report) {
  // The callers drop the task they get back; a QCoro task starts at once and runs on without it.
  // Screen, work and reporter are taken by value and so live in the coroutine's frame across the
  // wait.
  const Result<T> result = co_await std::move(work);
  // The pointer reads null once the page has been deleted. Because of this test, the reporters
  // passed in below use their own pointer to the page without testing it.
  if (screen) report(result);
}

}  // namespace

DriveHistoryScreen::DriveHistoryScreen(DriveHistoryCubit& cubit, Actions actions, QWidget* parent)
    : QWidget(parent), _cubit(cubit), _actions(std::move(actions)) {
  // These two are called without a test by success() and failure(), and an empty std::function
  // throws when called, so their absence is refused at once. The other actions are optional and
  // tested where they are used.
  if (!_actions.showSuccess || !_actions.showFailure) {
    throw std::invalid_argument("the history page has no toasts to tell outcomes");
  }
  setObjectName(QStringLiteral("drive_history_screen"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _banner = new QLabel(QString::fromUtf8(kHistoryOfflineBannerText), this);
  _banner->setObjectName(QStringLiteral("offline_banner"));
  _banner->setAlignment(Qt::AlignCenter);
  _banner->setWordWrap(true);
  // Room for two lines of text and the 8 pixels of padding above and below: with a line spacing of
  // 17 that is 17 * 2 + 16 = 50.
  _banner->setMaximumHeight(_banner->fontMetrics().lineSpacing() * 2 + 16);
  _banner->setStyleSheet(QStringLiteral("QLabel{background:#1565C0;color:white;padding:8px;}"));
  column->addWidget(_banner);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(24, 16, 24, 16);
  body->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Drive History"), this);
  title->setObjectName(QStringLiteral("drive_history_title"));
  QFont titleFont = title->font();
  titleFont.setPixelSize(24);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setStyleSheet(QStringLiteral("color:black;"));
  body->addWidget(title);

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* newCalculation = new CustomElevatedButton(QStringLiteral("New Calculation"), this);
  newCalculation->setObjectName(QStringLiteral("new_calculation_button"));
  markToastHeader(newCalculation);
  newCalculation->setOnPressed([this] {
    if (_actions.newCalculation) _actions.newCalculation();
  });
  row->addWidget(newCalculation);
  body->addLayout(row);

  _loading = new QProgressBar(this);
  _loading->setObjectName(QStringLiteral("history_loading"));
  _loading->setRange(0, 0);
  _loading->setTextVisible(false);
  _loading->setMaximumWidth(240);
  body->addWidget(_loading, 0, Qt::AlignHCenter);

  _syncStatus = new QWidget(this);
  _syncStatus->setObjectName(QStringLiteral("history_sync_status"));
  auto* syncRow = new QHBoxLayout(_syncStatus);
  syncRow->setContentsMargins(0, 0, 0, 0);
  syncRow->setSpacing(8);
  auto* syncBar = new QProgressBar(_syncStatus);
  syncBar->setRange(0, 0);
  syncBar->setTextVisible(false);
  syncBar->setFixedSize(96, 6);
  syncRow->addWidget(syncBar);
  auto* syncText = new QLabel(QString::fromUtf8(kHistorySyncingText), _syncStatus);
  syncText->setStyleSheet(QStringLiteral("color:#4D4D4D;"));
  syncRow->addWidget(syncText);
  syncRow->addStretch(1);
  _syncStatus->hide();

  _syncError = noticeLabel(QStringLiteral("history_sync_error"), NoticeKind::warning, 8, this);
  // The synchronising line and its failure card come and go while the user works in the list:
  // they share one band whose room is kept, so the rows never move under the pointer.
  auto* band = new QWidget(this);
  band->setObjectName(QStringLiteral("history_sync_band"));
  auto* bandLayout = new QGridLayout(band);
  bandLayout->setContentsMargins(0, 0, 0, 0);
  bandLayout->addWidget(_syncStatus, 0, 0);
  bandLayout->addWidget(_syncError, 0, 0);
  // A hidden widget normally gives up its room in the layout. Both parts lie in the same cell and
  // keep theirs, so the taller one sets the band's height even when neither shows.
  for (QWidget* part : std::initializer_list<QWidget*>{_syncStatus, _syncError}) {
    QSizePolicy policy = part->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    part->setSizePolicy(policy);
  }
  _syncBand = band;
  body->addWidget(band);

  _storeError = noticeLabel(QStringLiteral("history_store_error"), NoticeKind::error, 8, this);
  body->addWidget(_storeError);

  auto* recover = new CustomElevatedButton(QStringLiteral("Recover projects"), this);
  _recover = recover;
  _recover->setObjectName(QStringLiteral("history_recover_store"));
  _recover->setToolTip(
      QStringLiteral("Keeps the damaged file beside, carries over the projects that can still be "
                     "read and brings the others back from the service."));
  recover->setOnPressed([this] { recoverStore(); });
  _recover->hide();
  body->addWidget(_recover, 0, Qt::AlignLeft);

  _unreadable =
      noticeLabel(QStringLiteral("history_unreadable_records"), NoticeKind::warning, 8, this);
  body->addWidget(_unreadable);

  // The grid is a child of the page and goes with it, so its callbacks can hold a plain this.
  _grid = new DriveHistoryGrid(
      [this](std::shared_ptr<DriveHistoryEntity> record) { editRecord(std::move(record)); },
      [this](std::shared_ptr<DriveHistoryEntity> record) { confirmDelete(std::move(record)); },
      this);
  body->addWidget(_grid, 1);
  body->addStretch(0);  // takes the room of the hidden grid, so the message keeps its height
  column->addLayout(body, 1);

  // Bound last, because build() uses the widgets made above.
  buildState(_cubit, this, [this](const DriveHistoryState& state) { build(state); });
}

// Asks whether the bar would show if the page did, so the answer also holds while the page itself
// is hidden.
bool DriveHistoryScreen::isLoadingShown() const {
  return _loading->isVisibleTo(this);
}

// While waiting, the offline banner and the loading bar are the only changing parts that can show.
// After that a store error takes the place of the grid and of the note on unreadable records.
void DriveHistoryScreen::build(const DriveHistoryState& state) {
  // Only before the lists were first read is there nothing to show; after that the projects on
  // this computer stay in view, and usable, while the lists reload or a synchronisation runs.
  const bool waiting = state.isLoading && !state.listsLoaded;
  const bool storeFailed = !state.storeError.empty();
  _banner->setVisible(state.shouldShowOfflineBanner);
  _loading->setVisible(waiting);
  _syncStatus->setVisible(!waiting && state.isSyncing);
  // The offline banner already says why nothing is synchronised.
  reserveSyncBand();
  _syncError->setText(QString::fromStdString(state.syncError));
  _syncError->setVisible(!waiting && !state.syncError.empty() && !state.shouldShowOfflineBanner);
  _storeError->setText(QString::fromStdString(state.storeError));
  _storeError->setVisible(!waiting && storeFailed);
  // Stricter than the error card: during a reload, with isLoading and listsLoaded both true, the
  // card stays up but the button is hidden until the loading ends.
  _recover->setVisible(!state.isLoading && storeFailed && state.storeRecoverable);
  _grid->setVisible(!waiting && !storeFailed);
  _unreadable->setText(QString::fromStdString(unreadableProjectsText(state.unreadableRecordCount)));
  _unreadable->setVisible(!waiting && !storeFailed && state.unreadableRecordCount > 0);
  if (!waiting) {
    _grid->refreshGrid(state.historyList);
    _grid->setShowEmptyPlaceHolder(state.shouldShowEmptyPlaceHolder);
  }
}

// Measures the card by giving it a two-line text for a moment, then puts the real text back.
void DriveHistoryScreen::reserveSyncBand() {
  // The room of a two-line failure card (the failure texts take two lines at common widths) in
  // the look it has now (the theme may have come later).
  const QString shown = _syncError->text();
  _syncError->ensurePolished();
  _syncError->setText(QStringLiteral("M\nM"));
  const int card = _syncError->sizeHint().height();
  _syncError->setText(shown);
  // The taller of the two wins: a card of 52 and a line of 20 reserve 52. It is a minimum, so a
  // longer failure text can still make the band grow.
  _syncBand->setMinimumHeight(std::max(card, _syncStatus->sizeHint().height()));
}

// The three callbacks copy the record, open it and save its new texts, in that order. Each holds
// the shared record, which so stays alive for the dialog even if the list has been replaced by
// then.
void DriveHistoryScreen::editRecord(std::shared_ptr<DriveHistoryEntity> record) {
  QPointer<DriveHistoryScreen> self(this);
  auto* dialog = new EditRecordDialog(
      record,
      [self, record] {
        if (self) self->copy(record);
      },
      [self, record] {
        if (!self) return;
        self->log(QStringLiteral("open_drive_story"));
        if (self->_actions.open) self->_actions.open(record);
      },
      [self, record](const QString& name, const QString& description) {
        if (self) self->update(record, name, description);
      },
      this);
  _dialog = dialog;
  showHistoryDialog(dialog);
}

void DriveHistoryScreen::confirmDelete(std::shared_ptr<DriveHistoryEntity> record) {
  QPointer<DriveHistoryScreen> self(this);
  auto* dialog = new DeleteConfirmDialog(
      [self, record] {
        if (!self) return;
        // The dialog is closed first, then the record goes.
        if (self->_dialog) self->_dialog->accept();
        self->remove(record);
      },
      [self](const QString& name) {
        if (self) self->log(name);
      },
      this);
  // Set before the dialog shows, because the confirming callback above closes it through this
  // member.
  _dialog = dialog;
  showHistoryDialog(dialog);
}

void DriveHistoryScreen::recoverStore() {
  // Logged before the work starts, so the event counts attempts and not successes.
  log(QStringLiteral("recover_drive_history"));
  QPointer<DriveHistoryScreen> self(this);
  reportOutcome(self, _cubit.recoverDamagedStore(), [self](const Result<std::size_t>& result) {
    if (!result.ok()) {
      self->failure(QStringLiteral("The projects could not be recovered: ") +
                        QString::fromStdString(result.failure().message),
                    QStringLiteral("Recover"));
      return;
    }
    self->success(QString::number(result.value()) +
                      QStringLiteral(" projects were carried over from the damaged file, "
                                     "which is kept beside them. The others come back "
                                     "from the service with the synchronisation."),
                  QStringLiteral("Recover"));
  });
}

// The new texts go into the shared record before the store has taken them, as updateRecord gets
// the record itself. The grid's rows point to the same object, so the list can show the new name
// while the outcome is still open.
void DriveHistoryScreen::update(std::shared_ptr<DriveHistoryEntity> record, const QString& name,
                                const QString& description) {
  log(QStringLiteral("update_drive_history"));
  // Taken before the record is overwritten, since a failure has to put them back.
  const std::string oldName = record->name;
  const std::string oldDescription = record->description;
  record->name = name.toStdString();
  record->description = description.toStdString();
  QPointer<DriveHistoryScreen> self(this);
  reportOutcome(self, _cubit.updateRecord(record),
                [self, record, oldName, oldDescription](const Result<void>& result) {
                  if (result.ok()) {
                    self->success(QStringLiteral("Record updated successfully"),
                                  QStringLiteral("Update"));
                    return;
                  }
                  // Not stored: the list shows what the store holds.
                  record->name = oldName;
                  record->description = oldDescription;
                  // The record was put back without a signal from the model, so the table has to
                  // be told to paint again.
                  self->_grid->table()->viewport()->update();
                  self->failure(QStringLiteral("The record could not be updated: ") +
                                    QString::fromStdString(result.failure().message),
                                QStringLiteral("Update"));
                });
}

// Leaves the grid alone: its rows change when a new state reaches build(). Here the outcome is
// only told.
void DriveHistoryScreen::remove(std::shared_ptr<DriveHistoryEntity> record) {
  QPointer<DriveHistoryScreen> self(this);
  reportOutcome(self, _cubit.deleteRecord(record), [self](const Result<void>& result) {
    if (result.ok()) {
      self->success(QStringLiteral("Record deleted successfully"), QStringLiteral("Delete"));
    } else {
      self->failure(QStringLiteral("The record could not be deleted: ") +
                        QString::fromStdString(result.failure().message),
                    QStringLiteral("Delete"));
    }
  });
}

void DriveHistoryScreen::copy(std::shared_ptr<DriveHistoryEntity> record) {
  if (!_actions.copy) return;
  QPointer<DriveHistoryScreen> self(this);
  _actions.copy(record, [self](bool saved) {
    // This callback is called by the action and not through reportOutcome, so it has to test the
    // page itself. A copy that was not saved ends here with no reload and no toast.
    if (!saved || !self) return;
    // The reload is put off to a later turn of the event loop, so the success toast below is asked
    // for first. With the page as its context, the timer does nothing if the page is deleted
    // meanwhile.
    QTimer::singleShot(0, self, [self] {
      if (self) self->_cubit.loadNonDeletedRecords();
    });
    self->success(QStringLiteral("Record copied successfully"), QStringLiteral("Copy"));
  });
}

void DriveHistoryScreen::log(const QString& name) const {
  if (_actions.logEvent) _actions.logEvent(name);
}

// The constructor has made sure that this action is set.
void DriveHistoryScreen::success(const QString& message, const QString& title) const {
  _actions.showSuccess(message, title);
}

void DriveHistoryScreen::failure(const QString& message, const QString& title) const {
  _actions.showFailure(message, title);
}

}  // namespace quorvel
