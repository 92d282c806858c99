#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"

#include <algorithm>
#include <cctype>

#include "quorvel/belt_selection/belt_selection_log.h"
#include "quorvel/drive_history/state/drive_history_errors.h"

namespace quorvel {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool contains(const std::string& text, const std::string& lowerQuery) {
  return lower(text).find(lowerQuery) != std::string::npos;
}

// The first section with `code` in the V-belt groups, then the synchronous groups.
std::shared_ptr<BeltItem> findByCode(const BeltStateModel& model, int code) {
  for (const auto* list : {&model.filteredVBeltDataList, &model.filteredSynchronousBeltList}) {
    for (const auto& group : *list) {
      for (const auto& item : group.beltItems) {
        if (item->beltDriveType.code == code) return item;
      }
    }
  }
  return nullptr;
}

void preselect(const BeltStateModel& model, const DriveHistoryEntity& record) {
  const std::vector<int> codes = record.selectedBelt ? *record.selectedBelt : std::vector<int>{};
  if (record.solutionType == "NEW_DRIVE_DESIGN") {
    for (int code : codes) {
      if (auto item = findByCode(model, code)) item->isSelected = true;
    }
  } else if (record.solutionType == "EXISTING_DRIVE_DESIGN" && record.driveType == "TWO_PULLEY" &&
             codes.size() == 1) {
    if (auto item = findByCode(model, codes.front())) item->isSelected = true;
  }
}

}  // namespace

BeltTypeSelectionBloc::BeltTypeSelectionBloc(BeltHistorySource& driveHistoryService,
                                             QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                                             QObject* parent)
    : Bloc(BeltTypeSelectionState{BeltTypeSelectionState::Kind::BeltStateInitial,
                                  BeltStateModel::initial(beltDataSdkProvider),
                                  {}},
           parent),
      _driveHistoryService(driveHistoryService),
      _beltDataSdkProvider(beltDataSdkProvider) {
  on<SelectAllVBeltEvent>(
      [this](const SelectAllVBeltEvent&) { setAll(model().filteredVBeltDataList, true); });
  on<UnSelectAllVBeltEvent>(
      [this](const UnSelectAllVBeltEvent&) { setAll(model().filteredVBeltDataList, false); });
  on<SelectAllSynchronousBeltEvent>([this](const SelectAllSynchronousBeltEvent&) {
    setAll(model().filteredSynchronousBeltList, true);
  });
  on<UnSelectAllSynchronousBeltEvent>([this](const UnSelectAllSynchronousBeltEvent&) {
    setAll(model().filteredSynchronousBeltList, false);
  });
  on<SelectAllBeltsOfTypeEvent>([this](const SelectAllBeltsOfTypeEvent& e) {
    setAll(e.isVBelt ? model().filteredVBeltDataList : model().filteredSynchronousBeltList, true,
           e.beltDesignType);
  });
  on<UnSelectAllBeltsOfTypeEvent>([this](const UnSelectAllBeltsOfTypeEvent& e) {
    setAll(e.isVBelt ? model().filteredVBeltDataList : model().filteredSynchronousBeltList, false,
           e.beltDesignType);
  });
  on<BeltSelectionToggleEvent>([this](const BeltSelectionToggleEvent& e) { onToggle(e); });
  on<FilterBeltsEvent>([this](const FilterBeltsEvent& e) { onFilter(e); });
  on<SearchBarHoveredStateChange>(
      [this](const SearchBarHoveredStateChange&) { changed(model().copyWith()); });
  on<ClearBeltSelectionEvent>(
      [this](const ClearBeltSelectionEvent&) { changed(model().clearSelection()); });
  on<SetHistoryDataEvent>([this](const SetHistoryDataEvent& e) {
    if (!e.historyEntity) return;
    auto cleared = applyHistory(*e.historyEntity);
    BeltStateModel::CopyWith changes;
    changes.filteredVBeltDataList = cleared->filteredVBeltDataList;
    changes.filteredSynchronousBeltList = cleared->filteredSynchronousBeltList;
    changes.history = e.historyEntity;
    changed(cleared->copyWith(changes));
  });
  on<FetchHistoryDataEvent>([this](const FetchHistoryDataEvent& e) { return onFetch(e); });
}

void BeltTypeSelectionBloc::changed(std::shared_ptr<BeltStateModel> next) {
  emitState(BeltTypeSelectionState{Kind::BeltSelectionChangedState, std::move(next), {}});
}

void BeltTypeSelectionBloc::setAll(const BeltGroupList& groups, bool ticked,
                                   const std::optional<BeltDesignType>& onlyType) {
  const BeltGroupList walked = groups;  // the model may be replaced while emitting
  for (const auto& group : walked) {
    if (onlyType && !(group.designType == *onlyType)) continue;
    for (const auto& item : group.beltItems) item->isSelected = ticked;
  }
  const bool vBelt = &groups == &model().filteredVBeltDataList;
  BeltStateModel::CopyWith changes;
  if (vBelt) {
    changes.filteredVBeltDataList = walked;
  } else {
    changes.filteredSynchronousBeltList = walked;
  }
  changed(model().copyWith(changes));
}

void BeltTypeSelectionBloc::onToggle(const BeltSelectionToggleEvent& event) {
  if (!event.beltItem) return;
  BeltStateModel& current = model();
  if (current.isExistingDriveDesign && current.selectedBeltList.any()) current.untickAll();
  event.beltItem->isSelected = event.isSelected;
  BeltStateModel::CopyWith changes;
  changes.filteredVBeltDataList = current.filteredVBeltDataList;
  changes.filteredSynchronousBeltList = current.filteredSynchronousBeltList;
  changed(current.copyWith(changes));
}

BeltGroupList BeltTypeSelectionBloc::filterGroups(const BeltGroupList& groups,
                                                  const std::string& searchText,
                                                  bool matchCategory) {
  const std::string query = lower(searchText);
  BeltGroupList shown;
  for (const auto& group : groups) {
    if (contains(group.designType.displayName, query) ||
        (matchCategory && group.category && contains(group.category->displayName, query))) {
      shown.push_back(group.withItems(group.beltItems));
      continue;
    }
    std::vector<std::shared_ptr<BeltItem>> matching;
    for (const auto& item : group.beltItems) {
      if (contains(item->label(), query)) matching.push_back(item);
    }
    if (!matching.empty()) shown.push_back(group.withItems(std::move(matching)));
  }
  return shown;
}

void BeltTypeSelectionBloc::onFilter(const FilterBeltsEvent& event) {
  BeltStateModel& current = model();
  BeltStateModel::CopyWith changes;
  changes.filteredVBeltDataList = filterGroups(current.vBeltDataList, event.searchText, true);
  changes.filteredSynchronousBeltList =
      filterGroups(current.getSynchronousBeltList(), event.searchText, false);
  changed(current.copyWith(changes));
}

std::shared_ptr<BeltStateModel> BeltTypeSelectionBloc::applyHistory(
    const DriveHistoryEntity& record) {
  model().isExistingDriveDesign = record.solutionType != "NEW_DRIVE_DESIGN";
  changed(model().clearSelection());
  auto cleared = state().model;
  preselect(*cleared, record);
  return cleared;
}

QCoro::Task<> BeltTypeSelectionBloc::onFetch(FetchHistoryDataEvent event) {
  {
    BeltStateModel::CopyWith loading;
    loading.isLoading = true;
    changed(model().copyWith(loading));
  }
  auto fetched =
      co_await attempt(guarded(this, _driveHistoryService.getHistoryItem(event.historyId)));
  if (fetched.error) {
    qCWarning(lcBeltSelection).noquote() << "exception" << detail::describe(fetched.error).c_str();
    fetchFailed(historyLoadFailureMessage(kHistoryFetchErrorMessage, fetched.error));
    co_return;
  }
  std::shared_ptr<DriveHistoryEntity> record = std::move(*fetched.value);
  model().isLoading = false;
  if (!record) {
    fetchFailed(kHistoryNotFoundMessage);
    co_return;
  }
  auto cleared = applyHistory(*record);
  BeltStateModel::CopyWith changes;
  changes.filteredVBeltDataList = cleared->filteredVBeltDataList;
  changes.filteredSynchronousBeltList = cleared->filteredSynchronousBeltList;
  changes.history = record;
  emitState(
      BeltTypeSelectionState{Kind::HistoryFetchingSuccessState, cleared->copyWith(changes), {}});
}

void BeltTypeSelectionBloc::fetchFailed(const std::string& message) {
  model().isLoading = false;
  emitState(BeltTypeSelectionState{Kind::HistoryFetchingFailedState, state().model, message});
}

}  // namespace quorvel
