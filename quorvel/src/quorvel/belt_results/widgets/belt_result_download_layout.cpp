#include "quorvel/belt_results/widgets/belt_result_download_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "quorvel/belt_results/widgets/customer_info_dialog.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_iconed_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_overlay.h"

namespace quorvel {

namespace {

QCheckBox* checkBox(QWidget* parent, QHBoxLayout* row, const char* box, const char* text,
                    const QString& label) {
  auto* check = new CustomCheckBox(parent);
  check->setObjectName(QString::fromLatin1(box));
  auto* caption = new QLabel(label, parent);
  caption->setObjectName(QString::fromLatin1(text));
  caption->setBuddy(check);
  row->addWidget(check);
  row->addWidget(caption);
  row->addSpacing(10);
  return check;
}

}  // namespace

BeltResultDownloadLayout::BeltResultDownloadLayout(BeltResultCubit& results,
                                                   DownloadLayoutScope scope, QWidget* parent)
    : QWidget(parent), _results(results), _scope(std::move(scope)) {
  setObjectName(QStringLiteral("belt_result_download_layout"));
  markToastHeader(this);  // its Download button is pressed while the download toast is shown
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#belt_result_download_layout{background:white;}"));
  const QColor primary = ControlTheme::of(this).scheme.primary;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 6, 24, 6);
  _all = checkBox(this, row, "check_box_all", "text_all", QStringLiteral("All"));
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setStyleSheet(QStringLiteral("color:#CAC4D0;"));
  row->addWidget(divider);
  row->addSpacing(10);
  _table = checkBox(this, row, "check_box_table", "text_table", QStringLiteral("Table"));
  _layout = checkBox(this, row, "check_box_drive_layout", "text_drive_layout",
                     QStringLiteral("Drive Layout"));
  _tension = checkBox(this, row, "check_box_belt_tensioning", "text_belt_tensioning",
                      QStringLiteral("Belt Tensioning"));
  connect(_all, &QCheckBox::clicked, this, [this](bool v) { _results.toggleAllPDFFormat(v); });
  connect(_table, &QCheckBox::clicked, this, [this](bool v) { _results.toggleTablePDFFormat(v); });
  connect(_layout, &QCheckBox::clicked, this,
          [this](bool v) { _results.toggleDriveLayoutPDFFormat(v); });
  connect(_tension, &QCheckBox::clicked, this,
          [this](bool v) { _results.toggleBeltTensionPDFFormat(v); });

  auto* info = new CustomOutlinedButton(QStringLiteral("Info"), this);
  info->setObjectName(QStringLiteral("customer_info"));
  info->setToolTip(QStringLiteral("Click to add customer information."));
  info->setOnPressed([this] {
    auto* dialog = new CustomerInfoDialog(
        QString::fromStdString(_results.state().customerInformation),
        [this](const QString& text) { _results.updateCustomerInformation(text.toStdString()); },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _dialog = dialog;
    placeBeforeShowing(dialog);
    dialog->open();
  });
  row->addWidget(info);
  row->addSpacing(10);

  const auto toggleLimited = [this] {
    const auto factors = _scope.serviceFactors
                             ? _scope.serviceFactors()
                             : std::pair<std::optional<double>, std::optional<double>>{};
    _results.toggleLimitingSolution(factors.first, factors.second);
  };
  CustomIconedButton::Options on;
  on.icon = lineIcon(LineIcon::check, primary);
  on.label = QStringLiteral("Limited Solutions");
  on.textColor = primary;
  auto* limitedOn = new CustomIconedButton(on, this);
  limitedOn->setObjectName(QStringLiteral("limited_solution"));
  limitedOn->setOnPressed(toggleLimited);
  auto* limitedOff = new CustomOutlinedButton(QStringLiteral("Limited Solutions"), this);
  limitedOff->setObjectName(QStringLiteral("limited_solution"));
  limitedOff->setOnPressed(toggleLimited);
  _limitedOn = limitedOn;
  _limitedOff = limitedOff;
  row->addWidget(limitedOn);
  row->addWidget(limitedOff);
  row->addStretch(1);

  CustomIconedButton::Options download;
  download.label = QStringLiteral("Download");
  _download = new CustomIconedButton(download, this);
  _download->setObjectName(QStringLiteral("download_button"));
  _download->setOnPressed([this] { this->download(); });
  row->addWidget(_download);
  CustomIconedButton::Options clear;
  clear.icon = lineIcon(LineIcon::filter, Qt::black);
  clear.label = QStringLiteral("Clear All");
  auto* clearAll = new CustomIconedButton(clear, this);
  clearAll->setObjectName(QStringLiteral("clear_all_button"));
  clearAll->setOnPressed([this] { _results.clearFilter(); });
  row->addWidget(clearAll);

  buildState(_results, this, [this](const BeltResultState& s) { build(s); });
}

bool BeltResultDownloadLayout::isDownloadEnabled(const BeltResultState& state) {
  if (state.rows().empty()) return false;
  if (state.isTableFormatSelected) return true;
  return (state.isBeltTensionFormatSelected || state.isDriveLayoutFormatSelected) &&
         state.selectedResultId.has_value();
}

void BeltResultDownloadLayout::build(const BeltResultState& state) {
  _all->setChecked(state.isAllFormatSelected);
  _table->setChecked(state.isTableFormatSelected);
  _layout->setChecked(state.isDriveLayoutFormatSelected);
  _tension->setChecked(state.isBeltTensionFormatSelected);
  const bool existing = _scope.isExistingDriveDesign && _scope.isExistingDriveDesign();
  _limitedOn->setVisible(existing && state.isLimitedSolution);
  _limitedOff->setVisible(existing && !state.isLimitedSolution);
  const bool enabled = isDownloadEnabled(state);
  _download->setIcon(lineIcon(LineIcon::download, enabled ? Qt::black : QColor(0x9F, 0x9D, 0xA2)));
  _download->setProperty("downloadEnabled", enabled);
}

void BeltResultDownloadLayout::download() {
  const BeltResultState& state = _results.state();
  if (state.isLoading || !isDownloadEnabled(state)) return;
  ReportSettings settings = _scope.profileSettings ? _scope.profileSettings() : ReportSettings{};
  _results.generatePdf(std::move(settings));
}

}  // namespace quorvel
