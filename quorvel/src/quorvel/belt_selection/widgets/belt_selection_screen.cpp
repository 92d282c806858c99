#include "quorvel/belt_selection/widgets/belt_selection_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "quorvel/belt_selection/widgets/belt_family_panel.h"
#include "quorvel/belt_selection/widgets/belt_type_search_bar.h"
#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/belt_selection/widgets/tutorial_dialog.h"
#include "quorvel/shared/widgets/belt_selection_header.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/retire_widget.h"

namespace quorvel {

namespace {

using SelectionKind = BeltTypeSelectionState::Kind;

struct GuidePair {
  const char* label;
  const char* text;
};

// The family guides: semi-bold labels, each followed by its text; "\n" is a line break.
const GuidePair kSynchronousGuide[] = {
    {"Precise Timing: ",
     "If the driver and driven need to stay in sync, opt for synchronous belts.\n"},
    {"Energy Efficiency: ", "Synchronous belts are better for energy concerns.\n"},
    {"Oily Environment: ", "Synchronous belts perform well in oily conditions.\n"},
    {"Temperature Range: ",
     "Suitable for extreme temperatures (below -30\u00B0F or above 140\u00B0F).\n"},
    {"Compact Design: ", "If space is limited, synchronous belts are more compact.\n"},
    {"Low Noise: ", "Consider Nerolan\u2122 if noise is a concern."},
};
const GuidePair kVBeltGuide[] = {
    {"Shock Loading: ", "V-belts are ideal for handling heavy shock loading.\n"},
    {"Debris Resistance: ", "If the environment contains heavy debris, V-belts are more suited.\n"},
    {"Alignment Concerns: ",
     "If alignment or frame rigidity is an issue, V-belts may be better.\n"},
    {"Take-up: ",
     "Synchronous belts need less take-up, so choose V-belts where this is not a \ncritical "
     "concern."},
};

template <std::size_t N>
QString guideHtml(const GuidePair (&pairs)[N]) {
  QString html = QStringLiteral("<div style=\"color:#4D4D4D; line-height:140%;\">");
  for (const auto& pair : pairs) {
    html += QStringLiteral("<span style=\"font-weight:600;\">%1</span>")
                .arg(QString::fromUtf8(pair.label).toHtmlEscaped());
    html += QString::fromUtf8(pair.text).toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
  }
  return html + QStringLiteral("</div>");
}

}  // namespace

BeltSelectionScreen::BeltSelectionScreen(BeltTypeSelectionBloc& bloc, DriveDesignCubit& design,
                                         ServiceFactorCubit& serviceFactor,
                                         BeltSelectionScreenArgs args, QWidget* parent)
    : QWidget(parent),
      _bloc(bloc),
      _design(design),
      _serviceFactor(serviceFactor),
      _args(std::move(args)) {
  setObjectName(QStringLiteral("belt_selection_screen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  _pages = new QStackedWidget(this);
  root->addWidget(_pages);

  _loadingPage = new QWidget(_pages);
  auto* loadingLayout = new QVBoxLayout(_loadingPage);
  auto* spinner = new QProgressBar(_loadingPage);
  spinner->setObjectName(QStringLiteral("belt_selection_loading"));
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(240);
  _spinner = spinner;
  loadingLayout->addStretch(1);
  loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  loadingLayout->addStretch(1);
  _pages->addWidget(_loadingPage);

  auto* content = new QWidget(_pages);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 0, 24, 16);
  layout->setSpacing(12);
  _headerSlot = new QVBoxLayout();
  layout->addLayout(_headerSlot);

  auto* titleRow = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Belt Type and Section"), content);
  title->setObjectName(QStringLiteral("belt_type_and_selection_title"));
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.4);
  title->setFont(bold);
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  _searchBar = new BeltTypeSearchBar(_bloc, content);
  titleRow->addWidget(_searchBar);
  layout->addLayout(titleRow);

  auto* panels = new QHBoxLayout();
  panels->setSpacing(16);
  for (int i = 0; i < 2; ++i) {
    const bool vBelt = i == 0;
    _panel[i] = new BeltFamilyPanel(
        _bloc, vBelt, [this, vBelt] { showTutorial(vBelt); }, content);
    panels->addWidget(_panel[i], 1);
  }
  layout->addLayout(panels, 1);

  auto* footer = new QHBoxLayout();
  footer->addStretch(1);
  auto* back = new CustomOutlinedButton(QStringLiteral("Back"), content);
  back->setObjectName(QStringLiteral("cancel_button"));
  back->setOnPressed([this] { goBack(); });
  footer->addWidget(back);
  footer->addSpacing(12);
  _proceed = new CustomElevatedButton(QStringLiteral("Proceed with Belt Selection"), content);
  _proceed->setObjectName(QStringLiteral("proceed_with_belt_selection_button"));
  _proceed->setOnPressed([this] { proceed(); });
  footer->addWidget(_proceed);
  layout->addLayout(footer);
  _pages->addWidget(content);

  _bloc.listen(this, [this](const BeltTypeSelectionState& state) { onState(state); });
  build(_bloc.model());

  // Entry.
  if (!_args.id) {
    log(QString());  // the screen view
    return;
  }
  const auto& held = _bloc.model().historyEntity;
  if (held && QString::fromStdString(held->historyId) == *_args.id) {
    setDriveSpecFromHistory(held);
  } else {
    _bloc.add(FetchHistoryDataEvent{_args.id->toStdString()});
  }
  if (_args.logScreenView)
    _args.logScreenView(QStringLiteral("history_loaded_belt_selection_screen"));
}

void BeltSelectionScreen::log(const QString& event) const {
  if (event.isEmpty()) {
    if (_args.logScreenView) _args.logScreenView(QStringLiteral("belt_selection_screen"));
    return;
  }
  if (_args.logEvent) _args.logEvent(event);
}

void BeltSelectionScreen::onState(const BeltTypeSelectionState& state) {
  if (state.is(SelectionKind::HistoryFetchingFailedState)) {
    build(*state.model);
    showFetchFailure(state.failureMessage);
    return;
  }
  if (state.is(SelectionKind::HistoryFetchingSuccessState)) {
    build(*state.model);
    if (!state.model->historyEntity) {
      showFetchFailure(kHistoryNotFoundMessage);
      return;
    }
    setDriveSpecFromHistory(state.model->historyEntity);
    return;
  }
  build(*state.model);
}

void BeltSelectionScreen::showFetchFailure(const std::string& message) {
  // The user learns why before the dashboard replaces this page.
  if (_failureShown) return;
  _failureShown = true;
  // Nothing is set up from a project that cannot be opened: the page behind the message takes
  // no input, and the message blocks every window, even one this page is only about to join.
  _pages->setEnabled(false);
  _proceed->setIsEnabled(false);
  auto* text = new QLabel(QString::fromStdString(message));
  text->setObjectName(QStringLiteral("history_fetch_failure_message"));
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  auto* dialog =
      new TutorialDialog(QStringLiteral("Saved Project Not Available"), text, this, false);
  dialog->setObjectName(QStringLiteral("history_fetch_failure_dialog"));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<BeltSelectionScreen> self(this);
  connect(dialog, &QDialog::finished, this, [self] {
    if (self && self->_args.goToDashboard) self->_args.goToDashboard();
  });
  _tutorial = dialog;
  placeBeforeShowing(dialog);
  dialog->show();
}

std::pair<DriveDesignType, std::vector<BeltDriveType>> BeltSelectionScreen::designOf(
    const BeltStateModel& model) {
  const SelectedBelts& selected = model.selectedBeltList;
  DriveDesignType type = DriveDesignType::newDriveDesign;
  std::vector<BeltDriveType> sections;
  if (!model.isExistingDriveDesign) {
    sections = selected.vBelt;
    sections.insert(sections.end(), selected.synchronousBelt.begin(),
                    selected.synchronousBelt.end());
    return {type, sections};
  }
  if (!selected.vBelt.empty()) {
    type = DriveDesignType::existingTwoPulleyVBelt;
    sections = {selected.vBelt.front()};
  }
  if (!selected.synchronousBelt.empty()) {
    type = DriveDesignType::existingTowPulleySynchronousBelt;
    sections = {selected.synchronousBelt.front()};
  }
  return {type, sections};
}

void BeltSelectionScreen::setDriveSpecFromHistory(
    const std::shared_ptr<DriveHistoryEntity>& record) {
  if (!record) return;
  const auto [type, sections] = designOf(_bloc.model());
  const ProfileUnits units = _args.profileUnits ? _args.profileUnits() : ProfileUnits{};
  const std::string unrestorable = _design.setDriveHistoryData(
      record, type, sections, units.dimension, units.power, units.force);
  if (!unrestorable.empty()) {
    showFetchFailure("This saved project cannot be opened. " + unrestorable);
    return;
  }
  auto apply = [this](const auto& data) {
    _serviceFactor.setHistoryData(data.serviceFactorDriveNId, data.serviceFactorDriveRId,
                                  operatingConditionFromName(data.serviceFactorOperatingCondition),
                                  data.serviceFactorSynchronousBelt, data.serviceFactorVBelt);
  };
  if (type == DriveDesignType::newDriveDesign) {
    if (record->newDriveDesignData) apply(*record->newDriveDesignData);
  } else if (record->existingDriveDesignData) {
    apply(*record->existingDriveDesignData);
  }
}

bool BeltSelectionScreen::isProceedEnabled() const {
  return _bloc.model().selectedBeltList.any() && !_failureShown;
}

void BeltSelectionScreen::build(const BeltStateModel& model) {
  if (model.isLoading) {
    _spinner->setVisible(!(_args.isBusyOverlayShown && _args.isBusyOverlayShown()));
    _pages->setCurrentIndex(0);
    return;
  }
  _pages->setCurrentIndex(1);
  // Parts change in place where they can; a part that must be made anew replaces the old one,
  // which goes later (the state may come from an event still being delivered to it).
  const bool modeChanged = !_headerExisting || *_headerExisting != model.isExistingDriveDesign;
  if (modeChanged) {
    _headerExisting = model.isExistingDriveDesign;
    retireWidget(_header);
    _header = new BeltSelectionHeader(model.isExistingDriveDesign
                                          ? QStringLiteral("Existing Drive Design")
                                          : QStringLiteral("New Drive Design"),
                                      1, this);
    _header->setObjectName(QStringLiteral("belt_type_header"));
    _headerSlot->addWidget(_header);
    _header->show();
  }
  for (BeltFamilyPanel* panel : _panel) panel->build(model, modeChanged);
  _proceed->setIsEnabled(model.selectedBeltList.any() && !_failureShown);
}

void BeltSelectionScreen::showTutorial(bool vBelt) {
  auto* text = new QLabel(vBelt ? guideHtml(kVBeltGuide) : guideHtml(kSynchronousGuide));
  text->setObjectName(QStringLiteral("tutorial_dialog_content"));
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setMinimumWidth(600);
  auto* dialog = new TutorialDialog(vBelt ? QStringLiteral("When to choose V-Belt?")
                                          : QStringLiteral("When to choose Synchronous?"),
                                    text, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  _tutorial = dialog;
  placeBeforeShowing(dialog);
  dialog->open();
}

void BeltSelectionScreen::goBack() {
  _bloc.add(FilterBeltsEvent{""});
  log(QStringLiteral("back_from_belt_selection"));
  if (_args.back) _args.back();
}

void BeltSelectionScreen::proceed() {
  const BeltStateModel& model = _bloc.model();
  if (!model.selectedBeltList.any() || _failureShown) return;
  const auto [type, sections] = designOf(model);
  if (model.isExistingDriveDesign) log(QStringLiteral("proceed_with_belt_selection"));
  const ProfileUnits units = _args.profileUnits ? _args.profileUnits() : ProfileUnits{};
  _design.setDriveDesign(type, sections, !_args.id.has_value(), units.dimension, units.power,
                         units.force);
  if (_args.openDriveDesign) _args.openDriveDesign(_args.id);
}

}  // namespace quorvel
