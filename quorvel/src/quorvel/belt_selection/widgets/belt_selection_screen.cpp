#include "quorvel/belt_selection/widgets/belt_selection_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <set>

#include "quorvel/belt_selection/widgets/belt_sub_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_search_bar.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/belt_selection/widgets/tutorial_dialog.h"
#include "quorvel/shared/widgets/belt_selection_header.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"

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

QFrame* dividerLine(QWidget* parent, const QColor& color, int sideMargin) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1; margin-left:%2px; margin-right:%2px;")
                          .arg(color.name())
                          .arg(sideMargin));
  return line;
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
    auto* panel = new QFrame(content);
    panel->setObjectName(i == 0 ? QStringLiteral("v_belt_panel")
                                : QStringLiteral("synchronous_belt_panel"));
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #D9D9D9; "
                                        "border-radius: 8px; }")
                             .arg(panel->objectName()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    _panelHeaderSlot[i] = new QVBoxLayout();
    panelLayout->addLayout(_panelHeaderSlot[i]);
    panelLayout->addWidget(dividerLine(panel, QColor(0xD9, 0xD9, 0xD9), 0));
    _panelScroll[i] = new QScrollArea(panel);
    _panelScroll[i]->setFrameShape(QFrame::NoFrame);
    _panelScroll[i]->setWidgetResizable(true);
    _panelScroll[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _panelScroll[i]->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    panelLayout->addWidget(_panelScroll[i], 1);
    panels->addWidget(panel, 1);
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
  const std::string unrestorable =
      _design.setDriveHistoryData(record, type, sections, units.dimension, units.power);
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
  if (!_headerExisting || *_headerExisting != model.isExistingDriveDesign) {
    _headerExisting = model.isExistingDriveDesign;
    delete _header;
    _header = new BeltSelectionHeader(model.isExistingDriveDesign
                                          ? QStringLiteral("Existing Drive Design")
                                          : QStringLiteral("New Drive Design"),
                                      1, this);
    _header->setObjectName(QStringLiteral("belt_type_header"));
    _headerSlot->addWidget(_header);
    _header->show();
  }
  for (int i = 0; i < 2; ++i) {
    const bool vBelt = i == 0;
    delete _panelHeader[i];
    _panelHeader[i] = makePanelHeader(model, vBelt);
    _panelHeaderSlot[i]->addWidget(_panelHeader[i]);
    _panelHeader[i]->show();  // visible now, not after the next turn of the event loop
    const int scrolled = _panelScroll[i]->verticalScrollBar()->value();
    _panelScroll[i]->setWidget(makePanelContent(model, vBelt));  // the old one is deleted
    _panelScroll[i]->verticalScrollBar()->setValue(scrolled);
  }
  _proceed->setIsEnabled(model.selectedBeltList.any() && !_failureShown);
}

QWidget* BeltSelectionScreen::makePanelHeader(const BeltStateModel& model, bool vBelt) {
  const bool all = vBelt ? model.allVBeltSelected : model.allSynchronousBeltSelected;
  const bool empty =
      vBelt ? model.filteredVBeltDataList.empty() : model.filteredSynchronousBeltList.empty();
  BeltTypeHeader::Params params;
  params.title = vBelt ? QStringLiteral("V-Belt") : QStringLiteral("Synchronous");
  params.tutorialText = vBelt ? QStringLiteral("When to choose V-Belt?")
                              : QStringLiteral("When to choose Synchronous?");
  params.onTutorialTap = [this, vBelt] { showTutorial(vBelt); };
  if (vBelt) {
    params.buttonText =
        all ? QStringLiteral("Unselect All V - Belt") : QStringLiteral("Select All V - Belt");
  } else {
    params.buttonText =
        all ? QStringLiteral("Unselect All Synchronous") : QStringLiteral("Select All Synchronous");
  }
  params.onButtonTap = [this, vBelt, all] {
    if (vBelt) {
      if (all) {
        _bloc.add(UnSelectAllVBeltEvent{});
      } else {
        _bloc.add(SelectAllVBeltEvent{});
      }
    } else if (all) {
      _bloc.add(UnSelectAllSynchronousBeltEvent{});
    } else {
      _bloc.add(SelectAllSynchronousBeltEvent{});
    }
  };
  params.isAllSelected = all;
  params.buttonTextColor =
      all ? kSelectionBlack : (empty ? kSelectionLightGrey : kSelectionDarkGrey);
  params.showSelectAllButton = !model.isExistingDriveDesign;
  return new BeltTypeHeader(std::move(params), this);
}

QWidget* BeltSelectionScreen::makePanelContent(const BeltStateModel& model, bool vBelt) {
  const BeltGroupList& filtered =
      vBelt ? model.filteredVBeltDataList : model.filteredSynchronousBeltList;
  if (filtered.empty()) return new EmptyBeltResultWidget(false);

  auto* content = new QWidget();
  content->setObjectName(vBelt ? QStringLiteral("v_belt_list")
                               : QStringLiteral("synchronous_belt_list"));
  content->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(content->objectName()));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 4, 0, 8);
  layout->setSpacing(2);
  // Design types in the order of their first occurrence in the family's full list.
  const BeltGroupList full = vBelt ? model.vBeltDataList : model.getSynchronousBeltList();
  std::vector<BeltDesignType> order;
  std::set<std::string> seen;
  for (const auto& group : full) {
    if (seen.insert(designTypeKey(group.designType)).second) order.push_back(group.designType);
  }
  bool added = false;
  for (const auto& type : order) {
    std::vector<const BeltSelectionData*> groups;
    for (const auto& group : filtered) {
      if (group.designType == type) groups.push_back(&group);
    }
    if (groups.empty()) continue;
    if (added) {
      layout->addSpacing(6);
      layout->addWidget(dividerLine(content, kSelectionDivider, 16));
      layout->addSpacing(6);
    }
    added = true;
    BeltSubTypeHeader::Params params;
    params.title = QString::fromStdString(type.displayName);
    if (const auto* summary = model.subTypeState(type)) params.subTypeSelectionState = *summary;
    params.onSelectAll = [this, type, vBelt] { _bloc.add(SelectAllBeltsOfTypeEvent{type, vBelt}); };
    params.onUnselectAll = [this, type, vBelt] {
      _bloc.add(UnSelectAllBeltsOfTypeEvent{type, vBelt});
    };
    params.showSelectionLinks = !model.isExistingDriveDesign;
    params.isNoLongerSold = groups.front()->isNoLongerSold;
    layout->addWidget(new BeltSubTypeHeader(std::move(params), content));
    for (const auto* group : groups) {
      layout->addWidget(new BeltTypeSelectionItem(_bloc, *group, vBelt, content));
    }
  }
  layout->addStretch(1);
  return content;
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
  _design.setDriveDesign(type, sections, !_args.id.has_value(), units.dimension, units.power);
  if (_args.openDriveDesign) _args.openDriveDesign(_args.id);
}

}  // namespace quorvel
