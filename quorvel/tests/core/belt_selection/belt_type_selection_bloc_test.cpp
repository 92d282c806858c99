/*
 * Sends events to the belt selection holder and checks what its model then shows, what is ticked
 * and which states it publishes. The fixture builds one holder over sample belt data and an
 * in-memory history source, and a listener records the kind of each state for the tests that
 * compare sequences. Most tests read the model straight after an event; a fetch runs as a
 * coroutine, so its tests wait on the event loop. The full and filtered lists share their item
 * objects, so a tick made under one search still counts under the next. The drive mode decides
 * whether Morvath is offered and whether one section or many can be ticked.
 */
#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>

#include "core/event_loop_wait.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

using SelectionKind = BeltTypeSelectionState::Kind;
using testing::waitUntil;

// Saved projects by id; a missing id is not found, an id in `failing` throws.
class FakeHistorySource : public BeltHistorySource {
 public:
  // The id is taken by value, so the coroutine keeps its own copy while it is suspended. Both a
  // null record and an exception reach the caller through the awaited task.
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(std::string id) override {
    // Counted before the suspension and the throw, so a fetch that fails or whose caller goes away
    // is counted too.
    ++calls;
    if (deferred) co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // next loop turn
    // Checked before the records, so an id that is in both throws.
    if (failing.count(id)) throw std::runtime_error("no network");
    auto found = records.find(id);
    co_return found == records.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<DriveHistoryEntity>> records;
  std::set<std::string> failing;
  bool deferred = false;
  int calls = 0;
};

// Only the section codes go into the record, as in a stored project, so preselection has to find
// the sections again by code. The default drive type lets a single-section existing drive be
// preselected; the multi pulley case overrides it.
std::shared_ptr<DriveHistoryEntity> project(const std::string& id, const std::string& solution,
                                            std::vector<BeltDriveType> sections,
                                            const std::string& driveType = "TWO_PULLEY") {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->historyId = id;
  record->solutionType = solution;
  record->driveType = driveType;
  for (const auto& s : sections) record->selectedBelt->push_back(s.code);
  return record;
}

// "group design type: labels" for each shown group, to compare whole views at once.
std::vector<std::string> describe(const BeltGroupList& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    // A line carries the design type but not the category, so two groups of one type give two
    // lines with the same start, such as "metric: SPA SPB SPC" and "metric: XPZ XPA XPB XPC".
    std::string line = std::string(g.designType.name()) + ":";
    for (const auto& item : g.beltItems) line += " " + item->label();
    out.push_back(line);
  }
  return out;
}

// Keeps the order of the list, so comparisons with it also check the order in which sections are
// reported.
std::vector<std::string> names(const std::vector<BeltDriveType>& sections) {
  std::vector<std::string> out;
  for (const auto& s : sections) out.emplace_back(s.name());
  return out;
}

// Looks through the unfiltered lists, so a section hidden by the search is still found. The result
// is the model's own item, not a copy: setting its flag changes what the model reports. A section
// in neither list gives null.
std::shared_ptr<BeltItem> itemOf(const BeltStateModel& model, const BeltDriveType& section) {
  for (const auto* list : {&model.vBeltDataList, &model.synchronousBeltList}) {
    for (const auto& g : *list) {
      for (const auto& item : g.beltItems) {
        if (item->beltDriveType == section) return item;
      }
    }
  }
  return nullptr;
}

class BeltTypeSelectionBlocTest : public ::testing::Test {
 protected:
  BeltTypeSelectionBlocTest() {
    // Registering records nothing by itself: the fetch test counts its states from the first event
    // without clearing this list.
    bloc.listen(nullptr, [this](const BeltTypeSelectionState& s) { kinds.push_back(s.kind); });
  }
  // The dashboard's way into a mode: the flag in place, then a clear.
  void setMode(bool existing) {
    // Written straight into the model, so the clear that follows has to do the rest: it keeps the
    // flag, empties the selection and shows the groups of that mode, six synchronous ones for an
    // existing drive.
    bloc.model().isExistingDriveDesign = existing;
    bloc.add(ClearBeltSelectionEvent{});
  }
  void tick(const BeltDriveType& section, bool on = true) {
    // The item is looked up at each call, in the model current at that moment.
    bloc.add(BeltSelectionToggleEvent{itemOf(bloc.model(), section), on});
  }
  // Ask again after each event rather than keep the reference, because an event can put a new
  // model object in place, as the hover test shows.
  const BeltStateModel& model() { return bloc.model(); }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  FakeHistorySource history;
  // Declared after the source and the provider it is built from, so it is created after them and
  // destroyed before them.
  BeltTypeSelectionBloc bloc{history, provider};
  std::vector<SelectionKind> kinds;
};

TEST_F(BeltTypeSelectionBlocTest, InitialModelHoldsBothFamiliesUntickedInNewDriveMode) {
  EXPECT_TRUE(bloc.state().is(SelectionKind::BeltStateInitial));
  EXPECT_EQ(model().vBeltDataList.size(), 12u);
  EXPECT_EQ(model().synchronousBeltList.size(), 6u);
  EXPECT_EQ(model().filteredVBeltDataList.size(), 12u);
  // The full list holds six synchronous groups but only five are shown: Morvath is left out in new
  // drive mode.
  EXPECT_EQ(describe(model().filteredSynchronousBeltList),
            (std::vector<std::string>{"quessar: 8M (Yellow, White, Purple) 14M (Blue, Green, "
                                      "Orange, Red)",
                                      "syncCarbon: C8M C14M", "brenzo: 8XVP 14XVP",
                                      "talvyn: 5M 8M 14M 20M", "zentor: XL L H XH XXH"}));
  // Fewer than the 18 groups, because a state belongs to a design type and not to a group: both
  // metric groups, for one, are covered by one state.
  EXPECT_EQ(model().subTypeSelectionStates->size(), 11u);
  EXPECT_FALSE(model().selectedBeltList.any());
}

// The search table: the text, the mode, and the groups each family then shows.
TEST_F(BeltTypeSelectionBlocTest, SearchMatchesDesignTypeCategoryThenSectionLabels) {
  struct Case {
    std::string text;
    bool existing;
    std::vector<std::string> vBelts;
    std::vector<std::string> syncs;
  };
  // A hit on the design type keeps the whole group, so "metric" shows all seven sections. A hit on
  // a label keeps only the matching sections, and may fall inside the label: "8m" finds C8M as
  // well as 8M, but not 14M. Letter case is ignored.
  const std::vector<Case> cases = {
      {"spa", false, {"metric: SPA"}, {}},
      {"SPA", false, {"metric: SPA"}, {}},
      {"metric", false, {"metric: SPA SPB SPC", "metric: XPZ XPA XPB XPC"}, {}},
      {"8m", false, {}, {"quessar: 8M (Yellow, White, Purple)", "syncCarbon: C8M", "talvyn: 8M"}},
      {"8m",
       true,
       {},
       {"quessar: 8M (Yellow, White, Purple)", "syncCarbon: C8M", "talvyn: 8M", "morvath: 8M"}},
      {" spa", false, {}, {}},                     // not trimmed
      {"pelqor", false, {"ostrel: J K L M"}, {}},  // category name, V-belts only
      {"zz", false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.existing ? " (existing)" : " (new)"));
    setMode(c.existing);
    bloc.add(FilterBeltsEvent{c.text});
    EXPECT_EQ(describe(model().filteredVBeltDataList), c.vBelts);
    EXPECT_EQ(describe(model().filteredSynchronousBeltList), c.syncs);
    // With no group shown, "all selected" must not come out true merely because nothing unticked
    // is left.
    if (c.vBelts.empty() && c.syncs.empty()) {
      EXPECT_FALSE(model().allVBeltSelected);
      EXPECT_FALSE(model().allSynchronousBeltSelected);
    }
  }
  // An empty text lifts the search but not the limit of the mode: five synchronous groups for a
  // new drive, six with Morvath for an existing one.
  setMode(false);
  bloc.add(FilterBeltsEvent{""});
  EXPECT_EQ(model().filteredVBeltDataList.size(), 12u);
  EXPECT_EQ(model().filteredSynchronousBeltList.size(), 5u);
  setMode(true);
  bloc.add(FilterBeltsEvent{""});
  EXPECT_EQ(model().filteredSynchronousBeltList.size(), 6u);
}

TEST_F(BeltTypeSelectionBlocTest, SelectAllWhileFilteredTicksOnlyShownSectionsThroughSharedItems) {
  bloc.add(FilterBeltsEvent{"spa"});
  bloc.add(SelectAllVBeltEvent{});
  EXPECT_TRUE(model().allVBeltSelected);
  EXPECT_EQ(names(model().selectedBeltList.vBelt), std::vector<std::string>{"stNaOlvendSPA"});
  bloc.add(FilterBeltsEvent{"metric"});
  EXPECT_FALSE(model().allVBeltSelected);  // SPB... are shown now and not ticked
  bloc.add(SelectAllVBeltEvent{});
  // SPA was ticked under the earlier search; with SPB, SPC and the four XP sections that makes 3 +
  // 4 = 7.
  EXPECT_EQ(model().selectedBeltList.vBelt.size(), 7u);
  const auto* metric = model().subTypeState(testing::family("metric"));
  ASSERT_NE(metric, nullptr);
  EXPECT_TRUE(metric->hasSelectedBelts);
  EXPECT_FALSE(metric->hasUnselectedBelts);
  // The second argument names the family: true with a V-belt type here, false with a synchronous
  // one below.
  bloc.add(UnSelectAllBeltsOfTypeEvent{testing::family("metric"), true});
  EXPECT_FALSE(model().selectedBeltList.any());
  EXPECT_TRUE(model().subTypeState(testing::family("metric"))->hasUnselectedBelts);

  // The search has to go first, since "metric" shows no synchronous group.
  bloc.add(FilterBeltsEvent{""});
  bloc.add(SelectAllBeltsOfTypeEvent{testing::family("talvyn"), false});
  EXPECT_EQ(
      names(model().selectedBeltList.synchronousBelt),
      (std::vector<std::string>{"stNaTalvyn5M", "stNaTalvyn8M", "stNaTalvyn14M", "stNaTalvyn20M"}));
  EXPECT_FALSE(model().allSynchronousBeltSelected);
  bloc.add(SelectAllSynchronousBeltEvent{});
  EXPECT_TRUE(model().allSynchronousBeltSelected);
  // Two each for quessar, syncCarbon and brenzo, four for talvyn and five for zentor: 2 + 2 + 2 +
  // 4 + 5 = 15.
  EXPECT_EQ(model().selectedBeltList.synchronousBelt.size(), 15u);  // no Morvath for new drives
  bloc.add(UnSelectAllSynchronousBeltEvent{});
  EXPECT_FALSE(model().selectedBeltList.any());
}

TEST_F(BeltTypeSelectionBlocTest, ExistingDriveKeepsOneSectionAcrossFamiliesNewDriveKeepsMany) {
  setMode(true);
  tick(testing::section("stNaOlvendSPA"));
  tick(testing::section("stNaTalvyn8M"));
  // The second tick replaced the first although it is in the other family, so the limit of one
  // covers both lists together.
  EXPECT_TRUE(model().selectedBeltList.vBelt.empty());
  EXPECT_EQ(names(model().selectedBeltList.synchronousBelt),
            std::vector<std::string>{"stNaTalvyn8M"});
  // Unticking the only section leaves none; the section it replaced does not come back.
  tick(testing::section("stNaTalvyn8M"), false);
  EXPECT_FALSE(model().selectedBeltList.any());

  setMode(false);
  tick(testing::section("stNaOlvendSPA"));
  tick(testing::section("stNaTalvyn8M"));
  EXPECT_EQ(names(model().selectedBeltList.vBelt), std::vector<std::string>{"stNaOlvendSPA"});
  EXPECT_EQ(names(model().selectedBeltList.synchronousBelt),
            std::vector<std::string>{"stNaTalvyn8M"});
}

TEST_F(BeltTypeSelectionBlocTest, MorvathIsReportedOnlyForExistingDrives) {
  // Set on the item without an event, so the check is on the report alone. The tick stays on the
  // item throughout, and only the mode decides whether it is reported.
  itemOf(model(), testing::section("stNaMorvath14M"))->isSelected = true;
  EXPECT_TRUE(model().getBeltSelected().synchronousBelt.empty());
  // Changed without a clear, which would drop the tick under test.
  bloc.model().isExistingDriveDesign = true;
  EXPECT_EQ(names(model().getBeltSelected().synchronousBelt),
            std::vector<std::string>{"stNaMorvath14M"});
}

TEST_F(BeltTypeSelectionBlocTest, ClearDropsSelectionSearchAndProjectButKeepsMode) {
  setMode(true);
  bloc.add(SetHistoryDataEvent{
      project("p1", "EXISTING_DRIVE_DESIGN", {testing::section("stNaTalvyn8M")})});
  // The search comes after the project because loading a project drops the search, which would
  // leave the clear nothing to prove.
  bloc.add(FilterBeltsEvent{"8m"});
  ASSERT_TRUE(model().historyEntity);
  bloc.add(ClearBeltSelectionEvent{});
  EXPECT_FALSE(model().selectedBeltList.any());
  EXPECT_EQ(model().filteredVBeltDataList.size(), 12u);
  EXPECT_EQ(model().filteredSynchronousBeltList.size(), 6u);
  EXPECT_EQ(model().historyEntity, nullptr);
  EXPECT_TRUE(model().isExistingDriveDesign);
}

// Preselection from a saved project: the record, and what is ticked afterwards.
TEST_F(BeltTypeSelectionBlocTest, SavedProjectPreselectsItsSections) {
  struct Case {
    const char* name;
    std::shared_ptr<DriveHistoryEntity> record;
    bool existing;
    std::vector<std::string> vBelt;
    std::vector<std::string> sync;
  };
  // None of these records is refused. Each one sets the mode and stays in the model as the
  // project, even where nothing is ticked: an existing drive with two codes or several pulleys, or
  // a code that is not known.
  const std::vector<Case> cases = {
      {"new design, both families",
       project("a", "NEW_DRIVE_DESIGN",
               {testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")}),
       false,
       {"stNaClassicalA"},
       {"stNaTalvyn8M"}},
      {"new design with a section no longer sold",
       project("b", "NEW_DRIVE_DESIGN",
               {testing::section("stNaMorvath8M"), testing::section("stNaZentorL")}),
       false,
       {},
       {"stNaZentorL"}},
      {"existing, one section",
       project("c", "EXISTING_DRIVE_DESIGN", {testing::section("stNaMorvath8M")}),
       true,
       {},
       {"stNaMorvath8M"}},
      {"existing multi pulley",
       project("d", "EXISTING_DRIVE_DESIGN", {testing::section("stNaOlvendSPA")}, "MULTI_PULLEY"),
       true,
       {},
       {}},
      {"existing with two codes",
       project("e", "EXISTING_DRIVE_DESIGN",
               {testing::section("stNaOlvendSPA"), testing::section("stNaOlvendSPB")}),
       true,
       {},
       {}},
      {"unknown code",
       project("f", "NEW_DRIVE_DESIGN", {testing::section("stNaClassicalZ")}),
       false,
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SPC is in none of the records, so a pick left over from before would show up in the
    // comparison.
    tick(testing::section("stNaOlvendSPC"));  // an earlier pick and search are dropped
    bloc.add(FilterBeltsEvent{"spc"});
    kinds.clear();
    bloc.add(SetHistoryDataEvent{c.record});
    // One event publishes two changes, and listeners see both.
    EXPECT_EQ(kinds, (std::vector<SelectionKind>{SelectionKind::BeltSelectionChangedState,
                                                 SelectionKind::BeltSelectionChangedState}));
    EXPECT_EQ(model().isExistingDriveDesign, c.existing);
    EXPECT_EQ(names(model().selectedBeltList.vBelt), c.vBelt);
    EXPECT_EQ(names(model().selectedBeltList.synchronousBelt), c.sync);
    EXPECT_EQ(model().historyEntity, c.record);
    EXPECT_EQ(model().filteredVBeltDataList.size(), 12u);
  }
}

TEST_F(BeltTypeSelectionBlocTest, FetchLoadsThenPreselectsOrFailsWithAMessageLeavingSelection) {
  history.records["42"] =
      project("42", "NEW_DRIVE_DESIGN",
              {testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")});
  bool sawLoading = false;
  // The loading flag is down again by the end and the kinds do not show it, so it has to be caught
  // while states are being published.
  bloc.listen(nullptr, [&](const BeltTypeSelectionState& s) {
    if (s.model->isLoading) sawLoading = true;
  });
  bloc.add(FetchHistoryDataEvent{"42"});
  ASSERT_TRUE(
      waitUntil([&] { return bloc.state().is(SelectionKind::HistoryFetchingSuccessState); }));
  EXPECT_TRUE(sawLoading);
  EXPECT_FALSE(model().isLoading);
  EXPECT_EQ(kinds, (std::vector<SelectionKind>{SelectionKind::BeltSelectionChangedState,
                                               SelectionKind::BeltSelectionChangedState,
                                               SelectionKind::HistoryFetchingSuccessState}));
  EXPECT_EQ(model().historyEntity, history.records["42"]);
  EXPECT_EQ(names(model().selectedBeltList.vBelt), std::vector<std::string>{"stNaClassicalA"});

  // Not found, and a failing service: the selection and mode stay, the user gets a reason.
  struct Case {
    std::string id;
    std::string message;
  };
  history.failing.insert("down");
  // "missing" is in no record, so the source answers null; "down" makes it throw.
  for (const auto& c : std::vector<Case>{{"missing", kHistoryNotFoundMessage},
                                         {"down", kHistoryFetchErrorMessage}}) {
    SCOPED_TRACE(c.id);
    // The clear removes the project of the previous fetch, and the tick gives the failure a
    // selection that it must leave alone.
    bloc.add(ClearBeltSelectionEvent{});
    tick(testing::section("stNaZentorH"));
    kinds.clear();
    bloc.add(FetchHistoryDataEvent{c.id});
    ASSERT_TRUE(
        waitUntil([&] { return bloc.state().is(SelectionKind::HistoryFetchingFailedState); }));
    // A find from the end limited to position 0 tests for a prefix, so this holds with or without
    // a reason after the message.
    EXPECT_EQ(bloc.state().failureMessage.rfind(c.message, 0), 0u);
    // A failing service's own text follows the message.
    if (c.id == "down") {
      EXPECT_EQ(bloc.state().failureMessage,
                std::string(kHistoryFetchErrorMessage) + " no network");
    }
    EXPECT_FALSE(model().isLoading);
    EXPECT_FALSE(model().isExistingDriveDesign);
    EXPECT_EQ(names(model().selectedBeltList.synchronousBelt),
              std::vector<std::string>{"stNaZentorH"});
    // A failed fetch publishes one change before its end state, where a found project gives two.
    EXPECT_EQ(kinds, (std::vector<SelectionKind>{SelectionKind::BeltSelectionChangedState,
                                                 SelectionKind::HistoryFetchingFailedState}));
    bloc.add(SelectAllVBeltEvent{});  // leaves the failed state for the next case
    bloc.add(UnSelectAllVBeltEvent{});
  }
}

TEST_F(BeltTypeSelectionBlocTest, HolderDestroyedDuringAFetchIsNeverTouched) {
  history.records["7"] = project("7", "NEW_DRIVE_DESIGN", {testing::section("stNaTalvyn8M")});
  // Must be set before the fetch starts; otherwise the source answers without suspending and no
  // fetch is pending when the holder goes.
  history.deferred = true;
  // A holder of its own, since the fixture's lives until the test ends. The source and provider
  // belong to the fixture and outlive it.
  auto owned = std::make_unique<BeltTypeSelectionBloc>(history, provider);
  owned->add(FetchHistoryDataEvent{"7"});
  ASSERT_TRUE(owned->model().isLoading);  // the fetch is pending
  owned.reset();
  // Runs the loop so that the suspended fetch resumes now, with its holder already gone.
  testing::drainEvents();
  // Shows that the fetch had really started, so that there was something to resume.
  EXPECT_EQ(history.calls, 1);
}

TEST_F(BeltTypeSelectionBlocTest, HoverPublishesANewModelWithNothingElseChanged) {
  tick(testing::section("stNaZentorH"));
  const auto before = bloc.state().model;
  kinds.clear();
  bloc.add(SearchBarHoveredStateChange{});
  // Compares which object it is, not its contents: listeners get a different model even though the
  // selection is the same.
  EXPECT_NE(bloc.state().model, before);
  EXPECT_EQ(kinds, std::vector<SelectionKind>{SelectionKind::BeltSelectionChangedState});
  EXPECT_EQ(names(model().selectedBeltList.synchronousBelt),
            std::vector<std::string>{"stNaZentorH"});
}

}  // namespace
}  // namespace quorvel
