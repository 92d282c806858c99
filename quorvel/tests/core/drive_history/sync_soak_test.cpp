// Two machines of one account synchronising through a long seeded run of edits, deletions and
// faults, followed step by step: no edit is lost and both end with what the service holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/drive_history/drive_history_sync_fixture.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"

namespace quorvel_test {

// Two machines of one account, one clock an hour fast and the other an hour slow, create, edit
// and delete projects in a seeded random order while the service fails now and then, before
// storing a change (5xx) or after it (the answer lost). After every step the test follows each
// edit and deletion until it reaches the service or gives way to a change that reached the
// service first (made elsewhere after the version the edit was based on); anything else is a
// lost edit. At the end both stores hold exactly the service's live records, each project once,
// under the name of the edit that won and with the description each machine gave it.
//
// The harsher run adds: creates the client gives up on that land at the service steps later,
// restarts right after a step (whose answers may have been lost before they were written),
// deletions of projects whose create is still on its way, updates of projects the other machine
// has just deleted, and saves pressed again and again while the local store fails.
//
// The third run adds: records no client could read, stored at the service and deleted there
// steps later; deletions of projects whose create was given up on, where that create lands just
// before the claiming create and the claim is refused for a passing reason (429, 408); projects
// deleted on one machine before their create was confirmed while the other renames them; the
// service clock set back by up to an hour, or by two to six hours, while a project is created
// (and set forward again before anything else is changed, since edits stamped by a clock set back
// cannot be ordered by time); a save retried from new dialogs of the same results while the local
// store fails; records nested too deeply, badly encoded or too large, added and deleted by
// another client; a sign-out and a sign-in to a second account while a request of the
// synchronisation is on its way (then back), after which nothing of the run reached the second
// account; another row of the same results saved after one whose local write failed, which is a
// project of its own; copies of a project pressed again in new dialogs while the local store
// fails, which leave one copy at the service; a save whose create is on its way while the user
// signs in to the second account; and a machine that comes back minutes or hours after the
// service's clock was set back by an hour or more. A save whose local write fails sends nothing
// and says so.
//
// Every added fault kind is reached whatever the seed: each is given a step of its own, chosen
// by the seed, and the other steps draw theirs.
void DriveHistorySyncTest::soak(bool harsher, int steps, bool unreadableAndRefusals) {
  using namespace quorvel;  // the fixture lives outside the application's namespace
  std::int64_t serviceNow = emulator.now();
  auto tick = [&] {
    serviceNow += 10;
    emulator.setClock(serviceNow);
  };
  tick();
  Machine* machines[] = {a.get(), b.get()};
  const std::int64_t skews[] = {3600, -3600};
  std::unique_ptr<DriveHistoryCubit> cubits[2];
  auto start = [&](int who) {
    skewClock(*machines[who], serviceNow, skews[who]);
    cubits[who] =
        std::make_unique<DriveHistoryCubit>(*machines[who]->service, *machines[who]->store);
  };
  start(0);
  start(1);
  auto settle = [&] {
    ASSERT_TRUE(quorvel::testing::waitUntil(
        [&] {
          return !cubits[0]->isSyncing() && !cubits[1]->isSyncing() &&
                 !a->service->isSyncRunning() && !b->service->isSyncRunning();
        },
        120000));
  };
  auto tagOf = [](const std::string& name) { return name.substr(0, name.find(' ')); };

  // An edit or deletion not yet seen at the service. base: the service time of the version it
  // was made on (0 for a project the service has not confirmed).
  struct Pending {
    std::string name;  // empty: a deletion
    std::int64_t base = 0;
  };
  std::map<std::string, Pending> pending[2];        // by tag
  std::map<std::string, std::string> described[2];  // tag -> the description set there
  std::map<std::string, std::string> expectedName;  // tag -> the name that must win
  std::set<std::string> deleted;                    // tags whose deletion reached the service

  // The service's records by tag; a tag live twice is an extra copy.
  auto observe = [&]() {
    std::map<std::string, std::shared_ptr<DriveHistoryEntity>> byTag;
    for (auto& [id, record] : liveAt(*a)) {
      if (!record->unreadableReason.empty()) continue;
      EXPECT_TRUE(byTag.emplace(tagOf(record->name), record).second)
          << "twice at the service: " << record->name;
    }
    return byTag;
  };
  auto localOf = [&](Machine* m, const std::string& tag) -> std::shared_ptr<DriveHistoryEntity> {
    for (auto& r : m->all()) {
      if (tagOf(r->name) == tag) return r;
    }
    return nullptr;
  };
  auto check = [&](int step) {
    const auto atService = observe();
    for (int who = 0; who < 2; ++who) {
      for (auto it = pending[who].begin(); it != pending[who].end();) {
        const auto& [tag, p] = *it;
        const auto there = atService.find(tag);
        const auto local = localOf(machines[who], tag);
        const bool stillPending = local && local->syncStatus != "synced";
        if (p.name.empty() ? there == atService.end()
                           : there != atService.end() && there->second->name == p.name) {
          if (p.name.empty()) {
            deleted.insert(tag);
          } else {
            expectedName[tag] = p.name;
          }
          it = pending[who].erase(it);
        } else if (stillPending) {
          ++it;
        } else {
          // Given way: only to a version the service took after the edit's base (for a project
          // whose create was never confirmed, the version that create stored).
          const bool newer =
              there != atService.end() && there->second->lastModificationDate >
                                              (p.base > 0 ? p.base : there->second->dateOfCreation);
          EXPECT_TRUE(newer || (there == atService.end() && deleted.count(tag)))
              << "step " << step << ": lost " << (p.name.empty() ? "deletion of " : "edit ") << tag
              << " " << p.name;
          it = pending[who].erase(it);
        }
      }
    }
    // Nothing changes a project at the service but an edit that was made.
    for (const auto& [tag, record] : atService) {
      if (!expectedName.count(tag)) expectedName[tag] = record->name;
      EXPECT_EQ(record->name, expectedName[tag]) << "step " << step << ": changed by no edit";
    }
  };

  // Creates given up on by the client, still on their way to the service.
  struct InFlight {
    DriveHistoryEntity sent;
    std::string clientRecordId;
  };
  std::mutex inFlightMutex;
  std::vector<InFlight> inFlight;
  auto landOne = [&](std::size_t at) {
    InFlight late;
    {
      std::lock_guard lock(inFlightMutex);
      late = inFlight.at(at);
      inFlight.erase(inFlight.begin() + static_cast<std::ptrdiff_t>(at));
    }
    a->provider->DriveHistoryProvider::saveDriveDesignRecord(late.sent, late.clientRecordId);
  };

  const QByteArray seedText = qgetenv("QV_SOAK_SEED");
  const std::uint32_t seed = seedText.isEmpty() ? 20261216u : seedText.toUInt();
  std::mt19937 random(seed);
  enum Fault : int {
    // harsher
    lateCreateArmed,
    lateCreateLanded,
    deletedElsewhere,
    failedLocalWrite,
    restart,
    // unreadableAndRefusals
    unreadableRecord,
    refusedClaim,
    editElsewhereOfUnconfirmedDeletion,
    clockStepBack,
    saveRetriedFromNewDialog,
    deepRecord,
    badlyEncodedRecord,
    oversizedRecord,
    accountSwitch,
    clockSetBackByHours,
    anotherRowAfterAFailedWrite,
    copiesRetriedWhileTheStoreFails,
    saveHeldAcrossAccountSwitch,
    lateReturnAfterClockStep,
    kFaultKinds
  };
  const int kinds = unreadableAndRefusals ? kFaultKinds : harsher ? unreadableRecord : 0;
  // Drawn below `drawn`; past the kinds in play, a plain step.
  const int drawn = unreadableAndRefusals ? kFaultKinds + 3 : 8;
  std::vector<int> forced(static_cast<std::size_t>(steps), -1);
  {
    std::mt19937 scheduler(seed + 1);
    std::vector<int> at(static_cast<std::size_t>(steps));
    std::iota(at.begin(), at.end(), 0);
    std::shuffle(at.begin(), at.end(), scheduler);
    for (int kind = 0; kind < kinds && kind < steps; ++kind) {
      forced[static_cast<std::size_t>(at[static_cast<std::size_t>(kind)])] = kind;
    }
  }
  int harshSteps[kFaultKinds] = {};
  int copiesRetried = 0;
  // A save whose local write failed: nothing was sent, and its message says so.
  auto expectNotSent = [&](const SaveProjectState& state, const std::string& tag, int step) {
    EXPECT_EQ(state.kind, SaveProjectState::Kind::failed) << "step " << step;
    EXPECT_NE(state.message.find("nothing was sent"), std::string::npos)
        << "step " << step << ": " << state.message;
    EXPECT_EQ(observe().count(tag), 0u) << "step " << step << ": sent though not stored: " << tag;
  };
  // Tags of saves that were never stored: live nowhere, as a deleted project.
  auto neverSaved = [&](const std::string& tag) { deleted.insert(tag); };
  const std::string secondEmail = "soak.second@example.com";
  registerUser(secondEmail);
  Machine second(emulator, secondEmail);
  second.saveOffline("Second account's");
  second.sync();
  // After the service's clock moved by hours a session has run out: every machine signs in again.
  auto signInAgain = [&] {
    for (Machine* each : {a.get(), b.get()}) {
      each->vyrd->authenticationManager().authenticateUser({kEmail, vyrd::testing::kPassword});
    }
    second.vyrd->authenticationManager().authenticateUser({secondEmail, vyrd::testing::kPassword});
  };
  std::vector<std::string> unreadableIds;  // stored at the service and not yet deleted
  int deletedElsewhereUpdates = 0;
  int nextTag = 0;
  auto create = [&](int who) {
    const std::string tag = "T" + std::to_string(nextTag++);
    machines[who]->saveOffline(tag, "d-" + tag);
    described[who][tag] = "d-" + tag;
    pending[who][tag] = Pending{tag, 0};
  };
  for (int i = 0; i < 4; ++i) {
    for (int who = 0; who < 2; ++who) create(who);
  }
  for (int step = 0; step < steps; ++step) {
    tick();
    const int who = static_cast<int>(random() % 2);
    Machine* m = machines[who];
    DriveHistoryCubit* cubit = cubits[who].get();
    const int fault = static_cast<int>(random() % 5);
    if (fault == 0) {
      emulator.setFaults({{"serverErrorStatus", 503},
                          {"serverErrorCount", static_cast<int>(1 + random() % 3)},
                          {"pathContains", "/drive-history"}});
    } else if (fault <= 2) {
      // After the service stored it: the listing, a create, an update or a deletion.
      emulator.setFaults({{"dropAnswerOnCall", static_cast<int>(1 + random() % 3)},
                          {"pathContains", "/drive-history"}});
    }
    int harsh = -1;
    if (harsher) harsh = static_cast<int>(random() % static_cast<unsigned>(drawn));
    if (harsh >= kinds) harsh = -1;
    if (forced[static_cast<std::size_t>(step)] >= 0) harsh = forced[static_cast<std::size_t>(step)];
    if (harsh >= 0) ++harshSteps[harsh];
    if (harsh >= unreadableRecord) emulator.clearFaults();  // each of these makes its own
    if (harsh == lateCreateArmed) {
      // The next create this machine sends is given up on; it lands some steps later.
      m->provider->beforeCreate = [&](const DriveHistoryEntity& sent,
                                      const std::optional<std::string>& clientRecordId) {
        std::lock_guard lock(inFlightMutex);
        inFlight.push_back(InFlight{detachedCopy(sent), clientRecordId.value_or("")});
        throw std::runtime_error("Timeout was reached");
      };
    }
    const int action = static_cast<int>(random() % 10);
    if (harsh == deletedElsewhere) {
      // Both machines hear of everything first, so that the project is synced on both sides
      // whichever calls this step's fault would have hit.
      emulator.clearFaults();
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
    }
    auto live = await(m->service->loadNonDeletedRecords());
    if (harsh == deletedElsewhere && !live.empty()) {
      // The other machine deletes a project this one edits before it hears of the deletion.
      auto record = live[random() % live.size()];
      const std::string tag = tagOf(record->name);
      Machine* other = machines[1 - who];
      auto there = localOf(other, tag);
      if (there && there->syncStatus == "synced" && record->syncStatus == "synced") {
        ++deletedElsewhereUpdates;
        pending[1 - who][tag] = Pending{"", there->lastSyncedAt};
        EXPECT_TRUE(await(cubits[1 - who]->deleteRecord(there)).ok());
        settle();
        record->name = tag + " e" + std::to_string(step);
        record->description = "d-" + tag + "-e" + std::to_string(step);
        described[who][tag] = record->description;
        pending[who][tag] = Pending{record->name, record->lastSyncedAt};
        const Result<void> updated = await(cubit->updateRecordAndConfirm(record));
        if (!updated.ok()) {
          EXPECT_EQ(updated.failure().kind, FailureKind::notFound) << updated.failure().message;
          EXPECT_EQ(observe().count(tag), 0u) << "said deleted elsewhere, but it is not";
          deleted.insert(tag);
        }
      }
    } else if (harsh == failedLocalWrite) {
      // A save whose local write fails, pressed up to three times, then once more when the
      // store works again. (The service works: what it holds is read in between.)
      emulator.clearFaults();
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      m->repo->initializeRepo("unreadable", "not-a-key");
      const int presses = static_cast<int>(1 + random() % 3);
      for (int press = 0; press < presses; ++press) {
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        expectNotSent(save.state(), tag, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      await(save.saveProject(tag, "d-" + tag, aDesign()));
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == unreadableRecord) {
      if (unreadableIds.empty() || random() % 2 == 0) {
        const char* bodies[] = {
            R"({"name":"unreadable","driveType":"TWO_PULLEY","selectedBelt":[3],)"
            R"("driveDesignInputs":[1]})",
            R"({"name":"unreadable","selectedBelt":"3","driveDesignInputs":{}})",
            R"({"name":"unreadable","isDeleted":"no","driveDesignInputs":{"load":1e400}})",
        };
        unreadableIds.push_back(emulator.storeRawRecord(kEmail, bodies[random() % 3]));
      } else {
        const std::size_t at = random() % unreadableIds.size();
        a->provider->deleteDriveDesignRecord(unreadableIds[at]);
        unreadableIds.erase(unreadableIds.begin() + static_cast<std::ptrdiff_t>(at));
      }
      EXPECT_TRUE(await(cubit->syncWithServer())) << "step " << step << ": an unreadable record";
    } else if (harsh == deepRecord || harsh == badlyEncodedRecord || harsh == oversizedRecord) {
      // Another client adds a record of this kind, or deletes one of those it added.
      if (unreadableIds.empty() || random() % 2 == 0) {
        std::string name = R"("unreadable")";
        std::string inputs = "{}";
        if (harsh == deepRecord) {
          const auto levels = static_cast<std::size_t>(64 + random() % 5000);
          inputs = R"({"x":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
        } else if (harsh == badlyEncodedRecord) {
          name = random() % 2 == 0 ? R"("unreadable \ud83d")" : "\"unreadable \xff\"";
        } else {
          name = '"' + std::string(random() % 2 == 0 ? 300'000 : 600'000, 'u') + '"';
        }
        unreadableIds.push_back(emulator.storeRawRecord(
            kEmail, R"({"name":)" + name +
                        R"(,"driveType":"TWO_PULLEY","solutionType":"NEW_DRIVE_DESIGN",)"
                        R"("selectedBelt":[3],"driveDesignInputs":)" +
                        inputs + "}"));
      } else {
        const std::size_t at = random() % unreadableIds.size();
        a->provider->deleteDriveDesignRecord(unreadableIds[at]);
        unreadableIds.erase(unreadableIds.begin() + static_cast<std::ptrdiff_t>(at));
      }
      EXPECT_TRUE(await(cubit->syncWithServer()))
          << "step " << step << ": a record of kind " << harsh;
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer()));
    } else if (harsh == accountSwitch) {
      // The user signs out while a request of the synchronisation is on its way (the listing, or
      // the create of a project saved just now) and signs in to the second account; later back.
      create(who);
      const bool upload = random() % 2 == 0;
      m->provider->arm(upload ? HeldProvider::Call::upload : HeldProvider::Call::listing);
      QCoro::Task<bool> run = m->service->syncWithServer();
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m->provider->holding(); }, 60000))
          << "step " << step;
      switchAccount(*m, secondEmail, "user-2");
      emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
      m->provider->release();
      EXPECT_TRUE(quorvel::testing::waitForFailure(run)) << "step " << step;
      EXPECT_EQ(driveHistoryCalls(emulator), 0)
          << "step " << step << ": sent as the second account";
      emulator.clearFaults();
      Records atSecond;
      second.provider->getHistoryList(atSecond, 0);
      ASSERT_EQ(atSecond.size(), 1u) << "step " << step << ": reached the second account";
      EXPECT_EQ(atSecond[0]->name, "Second account's");
      EXPECT_TRUE(m->all().empty()) << "step " << step;
      switchAccount(*m, kEmail, kUserId);
    } else if (harsh == refusedClaim || harsh == editElsewhereOfUnconfirmedDeletion) {
      // A project saved here whose create is given up on: for 6 it is deleted here, its create
      // lands just before the claiming create and the claim is refused for a passing reason; for
      // 7 the create lands at once, the other machine renames the project, and this one deletes
      // it before its next synchronisation (the rename wins).
      // Everything else is sent first, so that the creates held below are this project's.
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const std::string tag = "T" + std::to_string(nextTag++);
      auto record = m->saveOffline(tag, "d-" + tag);
      described[who][tag] = "d-" + tag;
      const DriveHistoryEntity firstAttempt = detachedCopy(*record);
      m->provider->beforeCreate = [&, firstAttempt](const DriveHistoryEntity&,
                                                    const std::optional<std::string>&) {
        if (harsh == editElsewhereOfUnconfirmedDeletion) {
          a->provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt,
                                                                   firstAttempt.historyId);
        }
        throw std::runtime_error("Timeout was reached");
      };
      await(cubit->syncWithServer());
      settle();
      m->provider->beforeCreate = nullptr;
      if (harsh == editElsewhereOfUnconfirmedDeletion) {
        Machine* other = machines[1 - who];
        await(cubits[1 - who]->syncWithServer());
        settle();
        auto there = localOf(other, tag);
        ASSERT_TRUE(there) << "step " << step;
        there->name = tag + " r" + std::to_string(step);
        pending[1 - who][tag] = Pending{there->name, there->lastSyncedAt};
        tick();
        EXPECT_TRUE(await(cubits[1 - who]->updateRecord(there)).ok());
        settle();
        tick();
      } else {
        const int status = random() % 2 == 0 ? 429 : 408;
        m->provider->beforeCreate = [&, firstAttempt, status](const DriveHistoryEntity&,
                                                              const std::optional<std::string>&) {
          a->provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt,
                                                                   firstAttempt.historyId);
          emulator.setFaults({{"serverErrorStatus", status},
                              {"serverErrorCount", 1},
                              {"pathContains", "/drive-history"}});
        };
      }
      auto local = localOf(m, tag);
      ASSERT_TRUE(local) << "step " << step;
      pending[who][tag] = Pending{"", 0};
      EXPECT_TRUE(await(cubit->deleteRecord(local)).ok());
    } else if (harsh == clockStepBack || harsh == clockSetBackByHours) {
      // The service clock set back (by up to an hour, or by two to six hours) while a project is
      // created and synchronised everywhere (both machines have sent their changes first).
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const std::int64_t back = harsh == clockStepBack
                                    ? static_cast<std::int64_t>(100 + random() % 3400)
                                    : static_cast<std::int64_t>(3600 * (2 + random() % 5));
      emulator.setClock(serviceNow - back);
      create(who);
      EXPECT_TRUE(await(cubit->syncWithServer()));
      settle();
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer()));
      settle();
      emulator.setClock(serviceNow);
      EXPECT_TRUE(localOf(machines[1 - who], "T" + std::to_string(nextTag - 1)))
          << "step " << step << ": a project stamped before the last pull never arrived";
    } else if (harsh == saveRetriedFromNewDialog) {
      // Save of one design pressed in new dialogs of the same results while the local store
      // fails, then once more when it works again: one project.
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      m->repo->initializeRepo("unreadable", "not-a-key");
      const int dialogs = static_cast<int>(1 + random() % 3);
      for (int dialog = 0; dialog < dialogs; ++dialog) {
        SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        expectNotSent(save.state(), tag, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      await(save.saveProject(tag, "d-" + tag, aDesign()));
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == anotherRowAfterAFailedWrite) {
      // One project saved while the local store fails, then another of the same design from a
      // new dialog (pressed once or twice): neither is sent. Once the store works, the second is
      // saved again, and the first one now and then: each a project of its own.
      const std::string first = "T" + std::to_string(nextTag++);
      const std::string second = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      m->repo->initializeRepo("unreadable", "not-a-key");
      {
        SaveProjectCubit save(results, *m->repo, first, "d-" + first, false);
        await(save.saveProject(first, "d-" + first, aDesign()));
        expectNotSent(save.state(), first, step);
      }
      const int presses = static_cast<int>(1 + random() % 2);
      for (int press = 0; press < presses; ++press) {
        SaveProjectCubit save(results, *m->repo, second, "d-" + second, false);
        await(save.saveProject(second, "d-" + second, aDesign()));
        expectNotSent(save.state(), second, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      std::vector<std::string> again = {second};
      if (random() % 2 == 0) {
        again.push_back(first);
      } else {
        neverSaved(first);
      }
      for (const auto& tag : again) {
        SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
        described[who][tag] = "d-" + tag;
        pending[who][tag] = Pending{tag, 0};
      }
    } else if (harsh == saveHeldAcrossAccountSwitch) {
      // Save pressed, and while its create is on its way the user signs out and in to the second
      // account (later back): nothing of it reaches the second account, here or at the service;
      // the project stays with this account and goes out with its next synchronisation.
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->provider);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      m->provider->arm(HeldProvider::Call::save);
      QCoro::Task<> request = save.saveProject(tag, "d-" + tag, aDesign());
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m->provider->holding(); }, 60000))
          << "step " << step;
      switchAccount(*m, secondEmail, "user-2");
      emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
      m->provider->release();
      await(std::move(request));
      EXPECT_EQ(driveHistoryCalls(emulator), 0)
          << "step " << step << ": a save sent as the second account";
      emulator.clearFaults();
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::failed) << "step " << step;
      Records atSecond;
      second.provider->getHistoryList(atSecond, 0);
      ASSERT_EQ(atSecond.size(), 1u) << "step " << step << ": reached the second account";
      EXPECT_TRUE(m->all().empty()) << "step " << step;
      switchAccount(*m, kEmail, kUserId);
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == lateReturnAfterClockStep) {
      // This machine is off while the service's clock is set back by an hour or more and the
      // other machine creates a project just after the step; it comes back minutes or hours
      // later (its own clock right all along) and hears of that project.
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const auto back = static_cast<std::int64_t>(3700 + random() % (5 * 3600));
      const auto later = static_cast<std::int64_t>(120 + random() % (8 * 3600));
      emulator.setClock(serviceNow - back);
      signInAgain();
      create(1 - who);
      const std::string made = "T" + std::to_string(nextTag - 1);
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer())) << "step " << step;
      settle();
      serviceNow += later;  // the machines' clocks move on with it
      emulator.setClock(serviceNow - back);
      signInAgain();
      EXPECT_TRUE(await(cubit->syncWithServer())) << "step " << step;
      settle();
      EXPECT_TRUE(localOf(m, made)) << "step " << step << ": set back by " << back
                                    << " s, back after " << later << " s, never arrived";
      emulator.setClock(serviceNow);
      signInAgain();
    } else if (harsh == copiesRetriedWhileTheStoreFails) {
      // Copy of a project pressed in new dialogs (the dashboard's, the history's) while the
      // local store fails, then once more when it works again: one copy at the service.
      if (live.empty()) {
        create(who);
        live = await(m->service->loadNonDeletedRecords());
      }
      {
        const auto source = live[random() % live.size()];
        const std::string tag = "T" + std::to_string(nextTag++);
        const std::string name = tag + " copy of " + tagOf(source->name);
        BeltResultRepo results(*m->zelq, *m->vyrd);
        m->repo->initializeRepo("unreadable", "not-a-key");
        const int dialogs = static_cast<int>(1 + random() % 3);
        for (int dialog = 0; dialog < dialogs; ++dialog) {
          SaveProjectCubit copy(results, *m->repo, name, "d-" + tag, false);
          await(copy.saveCopyProject(source, name, "d-" + tag));
          expectNotSent(copy.state(), tag, step);
        }
        m->repo->initializeRepo(kUserId, kBoxKey);
        SaveProjectCubit copy(results, *m->repo, name, "d-" + tag, false);
        await(copy.saveCopyProject(source, name, "d-" + tag));
        EXPECT_EQ(copy.state().kind, SaveProjectState::Kind::saved) << copy.state().message;
        described[who][tag] = "d-" + tag;
        pending[who][tag] = Pending{name, 0};
        ++copiesRetried;
      }
    } else if (action < 4 && !live.empty()) {
      auto record = live[random() % live.size()];
      const std::string tag = tagOf(record->name);
      record->name = tag + " e" + std::to_string(step);
      record->description = "d-" + tag + "-e" + std::to_string(step);
      described[who][tag] = record->description;
      const std::int64_t base = record->syncStatus == "created" ? 0 : record->lastSyncedAt;
      pending[who][tag] = Pending{record->name, base};
      EXPECT_TRUE(await(cubit->updateRecord(record)).ok());
    } else if (action < 5 && !live.empty()) {
      auto record = live[random() % live.size()];
      const std::int64_t base = record->syncStatus == "created" ? 0 : record->lastSyncedAt;
      pending[who][tagOf(record->name)] = Pending{"", base};
      EXPECT_TRUE(await(cubit->deleteRecord(record)).ok());
    } else if (action < 7) {
      create(who);
    } else {
      await(cubit->syncWithServer());
    }
    settle();
    emulator.clearFaults();
    m->provider->beforeCreate = nullptr;
    if (harsh == lateCreateLanded) {
      std::size_t waiting = 0;
      {
        std::lock_guard lock(inFlightMutex);
        waiting = inFlight.size();
      }
      if (waiting > 0) landOne(random() % waiting);
    }
    if (harsh == restart) {
      // Killed after this step: what the machine knows is what it had stored.
      cubits[who].reset();
      m->reopen();
      start(who);
    }
    check(step);
  }
  while (true) {
    {
      std::lock_guard lock(inFlightMutex);
      if (inFlight.empty()) break;
    }
    landOne(0);
  }
  for (const auto& id : unreadableIds) a->provider->deleteDriveDesignRecord(id);
  for (int round = 0; round < 3; ++round) {
    tick();
    for (auto& cubit : cubits) EXPECT_TRUE(await(cubit->syncWithServer()));
    check(steps + round);
  }
  if (harsher) {
    // The seed reaches every added fault.
    for (int kind = 0; kind < kinds; ++kind) EXPECT_GT(harshSteps[kind], 0) << kind;
    // The answer itself is held by AnUpdateOfAProjectDeletedElsewhereSaysSoAndSettles.
    EXPECT_GT(deletedElsewhereUpdates, 0);
    if (unreadableAndRefusals) {
      EXPECT_GT(copiesRetried, 0);
    }
  }
  for (int who = 0; who < 2; ++who) {
    EXPECT_TRUE(pending[who].empty()) << pending[who].size() << " changes never settled";
  }

  std::map<std::string, std::string> atService;  // id -> name
  for (auto& [id, record] : liveAt(*a)) {
    EXPECT_TRUE(record->unreadableReason.empty()) << "an unreadable record was left";
    atService[id] = record->name;
  }
  for (auto& cubit : cubits) EXPECT_EQ(cubit->state().unreadableRecordCount, 0u);
  for (int who = 0; who < 2; ++who) {
    std::map<std::string, std::string> local;
    for (auto& record : machines[who]->all()) {
      EXPECT_EQ(record->syncStatus, "synced") << record->name;
      EXPECT_TRUE(local.emplace(record->historyId, record->name).second) << record->name;
      const std::string tag = tagOf(record->name);
      EXPECT_EQ(record->name, expectedName[tag]);
      const auto given = described[who].find(tag);
      EXPECT_EQ(record->description, given == described[who].end() ? "" : given->second)
          << record->name;
    }
    EXPECT_EQ(local, atService);
  }
  for (int tag = 0; tag < nextTag; ++tag) {
    const std::string t = "T" + std::to_string(tag);
    bool live = false;
    for (auto& [id, name] : atService) live |= tagOf(name) == t;
    EXPECT_EQ(live, !deleted.count(t)) << t;
  }
}

}  // namespace quorvel_test

namespace quorvel {
namespace {

using quorvel_test::DriveHistorySyncTest;

TEST_F(DriveHistorySyncTest, SoakTwoMachinesWithFaultsSkewedClocksAndLostAnswers) {
  soak(false, 30);
}

TEST_F(DriveHistorySyncTest, SoakWithLateCreatesRestartsDeletionsElsewhereAndFailedLocalWrites) {
  soak(true, 40);
}

TEST_F(DriveHistorySyncTest,
       SoakWithUnreadableRecordsRefusedClaimsEditsOfDeletionsClockStepsRetriesAndAccountSwitches) {
  soak(true, 60, true);
}

}  // namespace
}  // namespace quorvel
