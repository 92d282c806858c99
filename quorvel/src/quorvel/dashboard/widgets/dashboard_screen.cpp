#include "quorvel/dashboard/widgets/dashboard_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/dashboard/widgets/dashboard_record_dialogs.h"
#include "quorvel/dashboard/widgets/drive_history_header.h"
#include "quorvel/dashboard/widgets/drive_history_item.h"
#include "quorvel/drive_history/models/unreadable_projects.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/notice_label.h"
#include "quorvel/shared/widgets/retire_widget.h"

namespace quorvel {

namespace {

QLabel* styledLabel(const QString& text, QWidget* parent, double scale, bool bold,
                    const QString& color = QStringLiteral("#1C1B1F")) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
  return label;
}

QWidget* startColumn(QWidget* parent, const QString& name, const QString& text,
                     const QString& caption, Qt::Alignment align, std::function<void()> action) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 8, 24, 8);
  auto* button = new CustomElevatedButton(text, column);
  button->setObjectName(name);
  button->setMinimumWidth(220);
  button->setOnPressed(std::move(action));
  layout->addWidget(button, 0, align);
  auto* note = styledLabel(caption, column, 0.95, false, QStringLiteral("#4D4D4D"));
  note->setAlignment(align);
  layout->addWidget(note, 0, align);
  return column;
}

QWidget* emptyHistory(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("empty_drive_history"));
  auto* layout = new QVBoxLayout(box);
  layout->addStretch(1);
  auto* picture = new QLabel(box);
  picture->setPixmap(assetPixmap(QStringLiteral("assets/images/folder_search.svg"), {80, 80}));
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  auto* text = styledLabel(QStringLiteral("No records found"), box, 1.1, true);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  layout->addStretch(1);
  return box;
}

}  // namespace

DashboardScreen::DashboardScreen(DesignRoadActions actions, DashboardHistorySource& history,
                                 DashboardScreenArgs args, QWidget* parent)
    : QWidget(parent), _actions(actions), _history(history), _args(std::move(args)) {
  setObjectName(QStringLiteral("dashboard_screen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  _offlineBanner = new QLabel(QString::fromUtf8(kOfflineBannerText), this);
  _offlineBanner->setObjectName(QStringLiteral("offline_banner"));
  _offlineBanner->setAlignment(Qt::AlignCenter);
  _offlineBanner->setWordWrap(true);
  _offlineBanner->setMaximumHeight(_offlineBanner->fontMetrics().lineSpacing() * 2 + 12);
  _offlineBanner->setStyleSheet(QStringLiteral("background: #FFC107; padding: 4px;"));
  root->addWidget(_offlineBanner);

  auto* titleBar = new QWidget(this);
  titleBar->setAttribute(Qt::WA_StyledBackground);
  titleBar->setStyleSheet(QStringLiteral("background: white;"));
  auto* titleLayout = new QHBoxLayout(titleBar);
  titleLayout->setContentsMargins(24, 14, 24, 14);
  titleLayout->addWidget(styledLabel(QStringLiteral("Dashboard"), titleBar, 1.6, true));
  root->addWidget(titleBar);

  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(12);
  layout->addWidget(styledLabel(QStringLiteral("Select Drive & Solution Type "), body, 1.25, true));

  auto* card = new QFrame(body);
  card->setObjectName(QStringLiteral("selection_card"));
  card->setStyleSheet(
      QStringLiteral("#selection_card { background: white; border-radius: 10px; }"));
  auto* cardLayout = new QHBoxLayout(card);
  cardLayout->setContentsMargins(16, 16, 16, 16);
  auto* picture = new QLabel(card);
  picture->setObjectName(QStringLiteral("dashboard_image"));
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(assetPixmap(QStringLiteral("assets/images/dashboard_image.png"), {300, 170}));
  cardLayout->addWidget(picture, 1);
  auto* right = new QWidget(card);
  auto* rightLayout = new QVBoxLayout(right);
  auto* heading = styledLabel(QStringLiteral("Two Pulley Drive"), right, 1.3, true);
  heading->setAlignment(Qt::AlignCenter);
  rightLayout->addWidget(heading);
  auto* columns = new QHBoxLayout();
  columns->addWidget(startColumn(right, QStringLiteral("new_drive_design_button"),
                                 QStringLiteral("New Drive Design"),
                                 QStringLiteral("Compare and select from multiple options"),
                                 Qt::AlignRight, [this] { start(false); }),
                     1);
  auto* rule = new QFrame(right);
  rule->setFrameShape(QFrame::VLine);
  rule->setStyleSheet(QStringLiteral("color: #D9D9D9;"));
  columns->addWidget(rule);
  columns->addWidget(startColumn(right, QStringLiteral("existing_drive_design_button"),
                                 QStringLiteral("Existing Drive Design"),
                                 QStringLiteral("Analyze an existing drive design"), Qt::AlignLeft,
                                 [this] { start(true); }),
                     1);
  rightLayout->addLayout(columns);
  cardLayout->addWidget(right, 2);
  layout->addWidget(card);

  auto* listRow = new QHBoxLayout();
  _listTitle = styledLabel(QString(), body, 1.15, true);
  _listTitle->setObjectName(QStringLiteral("recent_history_title"));
  listRow->addWidget(_listTitle);
  listRow->addStretch(1);
  auto* viewAll =
      new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#1C1B1F;\">View all</a>"), body);
  viewAll->setObjectName(QStringLiteral("view_all"));
  viewAll->setCursor(Qt::PointingHandCursor);
  connect(viewAll, &QLabel::linkActivated, this, [this] {
    if (_args.viewAll) _args.viewAll();
  });
  listRow->addWidget(viewAll);
  layout->addLayout(listRow);
  _unreadable =
      noticeLabel(QStringLiteral("unreadable_projects_message"), NoticeKind::warning, 6, body);
  layout->addWidget(_unreadable);
  _storeError = noticeLabel(QStringLiteral("dashboard_store_error"), NoticeKind::error, 6, body);
  layout->addWidget(_storeError);
  _syncError = noticeLabel(QStringLiteral("dashboard_sync_error"), NoticeKind::warning, 6, body);
  layout->addWidget(_syncError);

  auto* listCard = new QFrame(body);
  listCard->setObjectName(QStringLiteral("history_card"));
  listCard->setStyleSheet(
      QStringLiteral("#history_card { background: white; border-radius: 10px; }"));
  auto* listLayout = new QVBoxLayout(listCard);
  listLayout->setContentsMargins(0, 0, 0, 8);
  listLayout->setSpacing(0);
  listLayout->addWidget(new DriveHistoryHeader(listCard));
  _listArea = new QVBoxLayout();
  listLayout->addLayout(_listArea, 1);
  layout->addWidget(listCard, 1);
  root->addWidget(body, 1);

  _history.listenRecent(this, [this](const RecentHistoryView& view) { rebuild(view); });
  rebuild(_history.recentHistory());
  _actions.onDashboardCreated();
  if (_args.logScreenView) _args.logScreenView(QStringLiteral("dashboard_screen"));
}

void DashboardScreen::log(const QString& event) const {
  if (_args.logEvent) _args.logEvent(event);
}

void DashboardScreen::toast(const QString& title, const QString& message, bool success) const {
  if (_args.toast) _args.toast(title, message, success);
}

void DashboardScreen::start(bool existing) {
  _actions.startDriveDesign(existing);
  if (_args.openBeltSelection) _args.openBeltSelection();
  log(existing ? QStringLiteral("existing_drive_design") : QStringLiteral("new_drive_design"));
}

void DashboardScreen::rebuild(const RecentHistoryView& view) {
  _offlineBanner->setVisible(view.shouldShowOfflineBanner);
  _unreadable->setText(QString::fromStdString(unreadableProjectsText(view.unreadableRecordCount)));
  _unreadable->setVisible(!view.isLoading && view.unreadableRecordCount > 0);
  _storeError->setText(QString::fromStdString(view.storeError) +
                       (view.storeRecoverable
                            ? QStringLiteral(" You can recover the projects on the History page.")
                            : QString()));
  _storeError->setVisible(!view.isLoading && !view.storeError.empty());
  // Said beside the projects, not instead of them; the offline banner already says it offline.
  _syncError->setText(QString::fromStdString(view.syncError));
  _syncError->setVisible(!view.syncError.empty() && !view.shouldShowOfflineBanner);
  const auto& records = view.recentHistoryList;
  _listTitle->setText(QStringLiteral("Most Recent Drive History (") +
                      (records.empty() ? QStringLiteral("-") : QString::number(records.size())) +
                      QStringLiteral(")"));
  retireWidget(_listContent);
  if (view.isLoading) {
    auto* busy = new QWidget(this);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addSpacing(40);
    auto* spinner = new QProgressBar(busy);
    spinner->setObjectName(QStringLiteral("drive_history_loading"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(200);
    busyLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    busyLayout->addStretch(1);
    _listContent = busy;
  } else if (view.shouldShowEmptyPlaceHolder) {
    _listContent = emptyHistory(this);
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    auto* rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("drive_history_rows"));
    rows->setStyleSheet(QStringLiteral("#drive_history_rows { background: white; }"));
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    const auto items = driveHistoryListItems(records);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto record = records[i];
      rowsLayout->addWidget(new DriveHistoryItem(
          items[i], [this, record] { editRecord(record); },
          [this, record] { deleteRecord(record); }, rows));
    }
    rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    _listContent = scroll;
  }
  _listArea->addWidget(_listContent);
  _listContent->show();
}

void DashboardScreen::editRecord(const std::shared_ptr<DriveHistoryEntity>& record) {
  DashboardEditDialog::Actions actions;
  if (_args.openCopyDialog) actions.copy = [this, record] { copyProject(record); };
  actions.open = [this, record] { openProject(record); };
  actions.update = [this, record](const QString& name, const QString& description) {
    updateProject(record, name, description);
  };
  auto* dialog = new DashboardEditDialog(*record, std::move(actions), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  placeBeforeShowing(dialog);
  dialog->open();
}

void DashboardScreen::deleteRecord(const std::shared_ptr<DriveHistoryEntity>& record) {
  auto* dialog = new DashboardDeleteDialog([this, record] { runDelete(record); },
                                           [this](const QString& e) { log(e); }, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  placeBeforeShowing(dialog);
  dialog->open();
}

void DashboardScreen::openProject(const std::shared_ptr<DriveHistoryEntity>& record) {
  log(QStringLiteral("open_drive_story"));
  _actions.openSavedProject(record);
  if (_args.openSavedProject) _args.openSavedProject(QString::fromStdString(record->historyId));
}

void DashboardScreen::updateProject(const std::shared_ptr<DriveHistoryEntity>& record,
                                    const QString& name, const QString& description) {
  log(QStringLiteral("update_drive_history"));
  runUpdate(record, name.toStdString(), description.toStdString());
}

// The toasts tell the outcome, once it is known; nothing runs for a page that is gone.
QCoro::Task<> DashboardScreen::runUpdate(std::shared_ptr<DriveHistoryEntity> record,
                                         std::string name, std::string description) {
  QPointer<DashboardScreen> self(this);
  DashboardHistorySource& history = _history;
  const std::string oldName = record->name;
  const std::string oldDescription = record->description;
  record->name = std::move(name);
  record->description = std::move(description);
  const bool ok = co_await history.updateRecord(record);
  if (!ok) {
    // Not stored: the record stays what the store holds.
    record->name = oldName;
    record->description = oldDescription;
  }
  if (!self) co_return;
  if (ok) {
    toast(QStringLiteral("Update"), QStringLiteral("Record updated successfully"), true);
  } else {
    toast(QStringLiteral("Update"), QStringLiteral("The record could not be updated."), false);
  }
}

QCoro::Task<> DashboardScreen::runDelete(std::shared_ptr<DriveHistoryEntity> record) {
  QPointer<DashboardScreen> self(this);
  DashboardHistorySource& history = _history;
  const bool ok = co_await history.deleteRecord(record);
  if (!self) co_return;
  if (ok) {
    toast(QStringLiteral("Delete"), QStringLiteral("Record deleted successfully"), true);
  } else {
    toast(QStringLiteral("Delete"), QStringLiteral("The record could not be deleted."), false);
  }
}

void DashboardScreen::copyProject(const std::shared_ptr<DriveHistoryEntity>& record) {
  const QString name = QString::fromStdString(record->name) + QStringLiteral(" (Copy)");
  std::optional<QString> description;
  if (!record->description.empty()) {
    description = QString::fromStdString(record->description) + QStringLiteral(" (Copy)");
  }
  QPointer<DashboardScreen> self(this);
  _args.openCopyDialog(record, name, description, [self] {
    // After the dialog's own handling has finished, and only while the dashboard is shown.
    QTimer::singleShot(0, self.data(), [self] {
      if (!self) return;
      self->_history.loadNonDeletedRecords();
      self->toast(QStringLiteral("Copy"), QStringLiteral("Record copied successfully"), true);
    });
  });
}

}  // namespace quorvel
