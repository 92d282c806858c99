#include "quorvel/belt_results/widgets/belt_results_screen.h"

#include <qcoro/qcorotimer.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "quorvel/belt_results/model/no_solution_explanation.h"
#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "quorvel/shared/widgets/belt_selection_header.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/toast_manager.h"

namespace quorvel {

namespace {

// "a", "a and b", "a, b and c".
QString namesInProse(const QStringList& names) {
  if (names.size() <= 1) return names.join(QString());
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
         names.last();
}

// Saves the reports one after the other, 200 ms apart. The queue is this sequence's own copy,
// so a new generation cannot change it; a failed file is named and the others are still saved.
// One toast at the end names every file written (a toast per file would leave only the last one
// on show); with a failure it is a warning, so a success toast never hides it.
QCoro::Task<> downloadPdfsSequentially(std::vector<PdfDownloadHandler::Item> items,
                                       QPointer<ToastManager> toasts) {
  QStringList written;
  QStringList failed;
  QString folder;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    const auto& item = items[i];
    const Result<QString> saved =
        co_await PdfDownloadHandler::downloadPdf(item.bytes, item.fileName);
    if (saved) {
      written << QFileInfo(saved.value()).fileName();
      if (folder.isEmpty()) folder = QFileInfo(saved.value()).absolutePath();
    } else {
      failed << QStringLiteral("%1 was not saved: %2")
                    .arg(item.fileName, QString::fromStdString(saved.failure().message));
    }
  }
  const QString done =
      written.isEmpty() ? QString()
      : written.size() == 1
          ? QStringLiteral("File %1 has been downloaded").arg(written.first())
          : QStringLiteral("Files %1 have been downloaded").arg(namesInProse(written));
  if (!toasts) co_return;  // the window has closed
  if (!failed.isEmpty()) {
    if (!done.isEmpty()) failed << done;
    toasts->showWarning(failed.join(QLatin1Char('\n')), QStringLiteral("Download"));
  } else if (!done.isEmpty()) {
    toasts->showToast(folder, done);
  }
}

void call(const UsageLogger& logger, const char* name) {
  if (logger) logger(QString::fromLatin1(name));
}

QWidget* legendEntry(QWidget* parent, const QString& mark, const QString& markStyle,
                     const QString& text, const QString& textStyle = {},
                     std::optional<LineIcon> drawn = std::nullopt) {
  auto* entry = new QWidget(parent);
  auto* row = new QHBoxLayout(entry);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(6);
  auto* icon = new QLabel(entry);
  // A drawn mark, not a font's glyph: it looks the same whatever fonts the system has.
  if (drawn) {
    icon->setObjectName(QStringLiteral("legend_icon"));
    icon->setPixmap(
        lineIcon(*drawn, Qt::black, 16).pixmap(QSize(16, 16), entry->devicePixelRatioF()));
  } else {
    icon->setText(mark);
  }
  icon->setStyleSheet(markStyle);
  auto* label = new QLabel(text, entry);
  if (!textStyle.isEmpty()) label->setStyleSheet(textStyle);
  row->addWidget(icon);
  row->addWidget(label);
  return entry;
}

}  // namespace

BeltResultsScreen::BeltResultsScreen(BeltResultCubit& results, DriveDesignCubit& design,
                                     std::optional<std::string> id,
                                     std::optional<std::string> profileDimension, Actions actions,
                                     QWidget* parent)
    : QWidget(parent),
      _results(results),
      _design(design),
      _id(std::move(id)),
      _profileDimension(std::move(profileDimension)),
      _actions(std::move(actions)) {
  if (!_actions.toasts) throw std::invalid_argument("the results page has no toasts to tell");
  setObjectName(QStringLiteral("belt_results_screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new BeltSelectionHeader(QStringLiteral("Select Belt"), 3, this));
  if (_actions.header) {
    layout->addWidget(new DriveSolutionSummaryHeader(_results, _results.state().historyEntity,
                                                     *_actions.header, this));
  }

  _errorLabel = new QLabel(this);
  _errorLabel->setObjectName(QStringLiteral("calculation_error_message"));
  // The calculation's messages quote texts of the design (a shaft size a record brought).
  _errorLabel->setTextFormat(Qt::PlainText);
  _errorLabel->setStyleSheet(QStringLiteral("QLabel{color:#FF2D37;padding:8px 24px;}"));
  _errorLabel->setWordWrap(true);
  _errorLabel->hide();
  layout->addWidget(_errorLabel);

  _warningLabel = new QLabel(this);
  _warningLabel->setObjectName(QStringLiteral("no_solution_warning_message"));
  _warningLabel->setTextFormat(Qt::PlainText);
  _warningLabel->setStyleSheet(QStringLiteral("QLabel{color:#FF2D37;padding:8px 24px;}"));
  _warningLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _warningLabel->setWordWrap(true);
  _warningLabel->hide();
  layout->addWidget(_warningLabel);

  if (_actions.downloads) {
    layout->addWidget(new BeltResultDownloadLayout(_results, *_actions.downloads, this));
  }

  auto* strip = new QWidget(this);
  strip->setFixedHeight(4);
  strip->setStyleSheet(QStringLiteral("background:#FFA500;"));
  layout->addWidget(strip);

  _gridArea = new QStackedWidget(this);
  _gridArea->setObjectName(QStringLiteral("belt_result_grid_area"));
  _gridArea->setStyleSheet(QStringLiteral("QStackedWidget{background:white;}"));
  _busy = new QWidget(_gridArea);
  auto* busyLayout = new QVBoxLayout(_busy);
  auto* spinner = new QProgressBar(_busy);
  spinner->setObjectName(QStringLiteral("belt_result_loading"));
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(240);
  busyLayout->addStretch(1);
  busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
  busyLayout->addStretch(1);
  _gridArea->addWidget(_busy);
  layout->addWidget(_gridArea, 1);
  layout->addWidget(makeFooter());

  // The route started the calculation before building the page; the explanation of the run
  // shown so far stays until the new run ends.
  updateWarning(_results.state());
  consumeState(
      _results, this, [this](const BeltResultState& s) { onState(s); },
      [this](const BeltResultState& s) { build(s); });
  call(_actions.logScreenView, "belt_result_screen");
}

QWidget* BeltResultsScreen::makeFooter() {
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("belt_result_footer"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(24, 10, 24, 10);
  row->addWidget(legendEntry(footer, {},
                             QStringLiteral("QLabel{background:#EAEAEA;padding:0 4px;}"),
                             QStringLiteral("MPB sprockets"), {}, LineIcon::gear));
  row->addWidget(legendEntry(
      footer, QStringLiteral("A"), QStringLiteral("QLabel{color:#FF2D37;font-weight:700;}"),
      QStringLiteral("Belt life reduction expected"), QStringLiteral("QLabel{color:#FF2D37;}")));
  row->addWidget(legendEntry(footer, {}, QStringLiteral("QLabel{}"), QStringLiteral("Lowest first"),
                             {}, LineIcon::sortUpDown));
  row->addStretch(1);
  auto* back = new CustomOutlinedButton(QStringLiteral("Back"), footer);
  back->setObjectName(QStringLiteral("back_button"));
  back->setOnPressed([this] {
    call(_actions.logEvent, "bak_to_drive_layout");
    if (_actions.back) _actions.back();
  });
  auto* begin = new CustomElevatedButton(QStringLiteral("Begin New Calculation"), footer);
  begin->setObjectName(QStringLiteral("begin_new_calculation_button"));
  begin->setIsEnabled(true);
  begin->setOnPressed([this] { beginNewCalculation(); });
  row->addWidget(back);
  row->addSpacing(12);
  row->addWidget(begin);
  return footer;
}

void BeltResultsScreen::beginNewCalculation() {
  if (_id) {
    if (_actions.clearBeltSelection) _actions.clearBeltSelection();
    _design.clearDriveSelectionEvent();
  }
  call(_actions.logEvent, "begin_new_calculation");
  if (_actions.goToDashboard) _actions.goToDashboard();
}

void BeltResultsScreen::queueReports(const BeltResultState& state) {
  _pdfItems.clear();
  const QDateTime now = QDateTime::currentDateTime();
  const auto add = [&](const std::optional<QByteArray>& bytes, const char* kind) {
    if (bytes && !bytes->isEmpty()) {
      _pdfItems.push_back({reportFileName(QString::fromLatin1(kind), now), *bytes});
    }
  };
  add(state.driveLayoutBytes, "driveLayout");
  add(state.beltTensioningBytes, "beltTensioning");
  add(state.resultTableBytes, "resultTable");
  if (state.reportError) {
    if (_actions.toasts) {
      _actions.toasts->showWarning(QString::fromStdString(*state.reportError),
                                   QStringLiteral("Reports"));
    }
  }
  _results.clearPdfData();
  downloadPdfsSequentially(_pdfItems, _actions.toasts);
}

void BeltResultsScreen::onState(const BeltResultState& state) {
  if (state.isPdfGenerationCompleted) {
    queueReports(state);
    return;
  }
  updateWarning(state);
}

void BeltResultsScreen::updateWarning(const BeltResultState& state) {
  if (!state.shouldShowWarningMessages) {
    _warningMessage.reset();
    return;
  }
  // Rebuilt from the counts of the run this state shows, never kept from an earlier run.
  const auto text = noSolutionExplanation(state.rejections);
  _warningMessage = text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

void BeltResultsScreen::build(const BeltResultState& state) {
  _warningLabel->setVisible(_warningMessage.has_value());
  _warningLabel->setText(_warningMessage.value_or(QString()));
  _errorLabel->setVisible(state.errorMessage.has_value());
  _errorLabel->setText(QString::fromStdString(state.errorMessage.value_or("")));
  // A calculation drops the rows and so the grid; report generation keeps them, and the grid of
  // the rows still shown keeps its filters, sort and scroll position behind the busy indicator.
  const bool calculating = state.isLoading && !state.beltResultList;
  if (_grid && (calculating || _grid->model().rows() != state.beltResultList)) {
    _gridArea->removeWidget(_grid);
    _grid->deleteLater();
    _grid.clear();
  }
  if (state.isLoading) {
    _gridArea->setCurrentWidget(_busy);
    return;
  }
  // Every calculation ends in a fresh grid: unit read again, no filter, no sort.
  if (!_grid) {
    _grid = new BeltResultGrid(_results, _profileDimension, _gridArea);
    _gridArea->addWidget(_grid);
  }
  _gridArea->setCurrentWidget(_grid);
}

}  // namespace quorvel
