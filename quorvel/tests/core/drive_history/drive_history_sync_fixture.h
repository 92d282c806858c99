// Two installations of the application signed in to one account against the emulator, their
// service calls held at will: the fixture of the synchronisation tests and the helpers they share.
#pragma once

#include <gtest/gtest.h>

#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/drive_history/history_machine.h"
#include "core/drive_history/hold_gate.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "support/design_on_screen.h"
#include "support/emulator_fixture.h"

namespace quorvel_test {

using Records = std::vector<std::shared_ptr<quorvel::DriveHistoryEntity>>;

inline constexpr const char* kEmail = "sync@example.com";
inline const std::string kUserId = "user-1";
inline const std::string kBoxKey = urlSafeKeyText('k');

// The real provider, but a request of the armed kind waits on its worker thread until the test
// releases it: the test acts while that request is on its way.
class HeldProvider : public quorvel::DriveHistoryProvider {
 public:
  enum class Call { none, upload, listing, deletion, save };
  using DriveHistoryProvider::DriveHistoryProvider;

  // A new project's create as a save sends it (an upload's create comes through here too).
  zelq::DriveHistoryCreateResponse createDriveDesignRecord(
      const zelq::DriveHistoryCreateRequest& request, Session session) override {
    hold(Call::save);
    return DriveHistoryProvider::createDriveDesignRecord(request, std::move(session));
  }

  zelq::DriveHistoryCreateResponse saveDriveDesignRecord(
      const quorvel::DriveHistoryEntity& r,
      std::optional<std::string> clientRecordId = std::nullopt,
      Session session = std::nullopt) override {
    std::function<void(const quorvel::DriveHistoryEntity&, const std::optional<std::string>&)>
        first;
    {
      std::lock_guard lock(_mutex);
      std::swap(first, beforeCreate);
    }
    if (first) first(r, clientRecordId);
    hold(Call::upload);
    return DriveHistoryProvider::saveDriveDesignRecord(r, std::move(clientRecordId),
                                                       std::move(session));
  }
  zelq::DriveHistoryUpdateResponse updateDriveDesignRecord(
      const quorvel::DriveHistoryEntity& r, Session session = std::nullopt) override {
    hold(Call::upload);
    return DriveHistoryProvider::updateDriveDesignRecord(r, std::move(session));
  }
  zelq::DriveHistoryDeleteResponse deleteDriveDesignRecord(
      const std::string& historyId, Session session = std::nullopt) override {
    hold(Call::deletion);
    return DriveHistoryProvider::deleteDriveDesignRecord(historyId, std::move(session));
  }
  quorvel::HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    {
      std::lock_guard lock(_mutex);
      _listedSince.push_back(since);
    }
    hold(Call::listing);
    return DriveHistoryProvider::listHistory(since, std::move(session));
  }
  // The times the listings of the synchronisations asked from, oldest first; cleared.
  std::vector<std::int64_t> takeListedSince() {
    std::lock_guard lock(_mutex);
    return std::exchange(_listedSince, {});
  }

  // Runs once, on the worker thread, before the next create request goes out (what it throws
  // fails that request).
  std::function<void(const quorvel::DriveHistoryEntity&, const std::optional<std::string>&)>
      beforeCreate;

  // The next request of that kind waits.
  void arm(Call call) { _gate.arm(call); }
  bool holding() { return _gate.holding(); }
  void release() { _gate.release(); }

 private:
  void hold(Call call) { _gate.pass(call); }

  HoldGate<Call> _gate;
  std::mutex _mutex;
  std::vector<std::int64_t> _listedSince;
};

// One installation of the application, its service calls held at will.
struct Machine : HistoryMachine<HeldProvider> {
  Machine(qv_testing::EmulatorProcess& emulator, const std::string& email)
      : HistoryMachine(emulator, email, kUserId, kBoxKey) {}

  // A project saved while the service could not be reached.
  std::shared_ptr<quorvel::DriveHistoryEntity> saveOffline(
      const std::string& name, const std::string& description = "notes") {
    auto record = sampleEntity("tmp");
    record->name = name;
    record->description = description;
    record->lastModificationDate = service->now();
    await(repo->saveNewRecord(std::nullopt, record));
    return record;
  }
  // A project saved offline whose create went out and whose answer never came (the client gave
  // up waiting), then deleted here as the history holder deletes a record the service never
  // confirmed. Gives the create as it went out.
  quorvel::DriveHistoryEntity deletedBeforeItsCreateWasConfirmed(const std::string& name) {
    auto record = saveOffline(name);
    quorvel::DriveHistoryEntity firstAttempt = detachedCopy(*record);
    provider->beforeCreate = [](const quorvel::DriveHistoryEntity&,
                                const std::optional<std::string>&) {
      throw std::runtime_error("Timeout was reached");
    };
    EXPECT_ANY_THROW(sync());
    record->syncStatus = "deleted";
    record->isDeleted = true;
    record->isSynced = false;
    await(repo->updateDriveHistory(record));
    return firstAttempt;
  }
  std::optional<std::string> timestamp() {
    return store->get(quorvel::DriveHistoryRepo::kLastSyncTimestampKey);
  }
  void forgetTimestamp() { store->del(quorvel::DriveHistoryRepo::kLastSyncTimestampKey); }
  // What a restart finds: a fresh database, repository and service over the same folder.
  Records reopen() {
    open();
    return all();
  }
};

class DriveHistorySyncTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser(kEmail);
    a = std::make_unique<Machine>(emulator, kEmail);
    b = std::make_unique<Machine>(emulator, kEmail);
  }
  // A holder's background writes (the profile map) reach the machines' stores: they end first.
  void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

  // The account's records at the service, deleted ones included, by name.
  std::map<std::string, std::shared_ptr<quorvel::DriveHistoryEntity>> service() {
    Records list;
    a->provider->getHistoryList(list, 0);
    std::map<std::string, std::shared_ptr<quorvel::DriveHistoryEntity>> out;
    for (auto& r : list) out[r->name] = r;
    return out;
  }
  // The two-machine soak; `harsher` adds the late creates, restarts, deletions elsewhere and
  // failed local writes; `unreadableAndRefusals` (with `harsher`) adds unreadable records at the
  // service (of the wrong kind, nested too deeply, badly encoded, too large), passing refusals of
  // the claiming create, edits elsewhere of projects deleted here before confirmation, a service
  // clock set back by up to an hour and by hours, saves retried from a new dialog, switches of
  // account during a synchronisation, another row saved after a failed local write, and copies
  // retried while the local store fails. The seed is QV_SOAK_SEED when set.
  void soak(bool harsher, int steps, bool unreadableAndRefusals = false);

  int liveAtService() {
    int n = 0;
    for (auto& [name, r] : service()) n += r->isDeleted ? 0 : 1;
    return n;
  }

  std::unique_ptr<Machine> a;
  std::unique_ptr<Machine> b;
};

// A machine's clock for the synchronisation (edit times, sync bookkeeping): the service's time
// plus a skew.
inline void skewClock(Machine& m, const std::int64_t& serviceNow, std::int64_t skew) {
  m.service->setClock([&serviceNow, skew] { return serviceNow + skew; });
}

// Signs the machine out and in as the account of `email`, as the application does: the session
// goes, the signed-out user's box is let go, then the next account signs in and its box opens.
inline void switchAccount(Machine& m, const std::string& email, const std::string& userId) {
  m.vyrd->authenticationManager().clearStore();
  m.repo->closeRepo();
  m.vyrd->authenticationManager().authenticateUser({email, vyrd::testing::kPassword});
  m.repo->initializeRepo(userId, kBoxKey);
}

// How many drive-history calls the service has had since the count was started.
inline std::int64_t driveHistoryCalls(qv_testing::EmulatorProcess& emulator) {
  return emulator.control("GET", "/_emulator/faults").at("calls").get<std::int64_t>();
}

// The account's live records at the service, by id.
inline std::map<std::string, std::shared_ptr<quorvel::DriveHistoryEntity>> liveAt(Machine& m) {
  Records list;
  m.provider->getHistoryList(list, 0);
  std::map<std::string, std::shared_ptr<quorvel::DriveHistoryEntity>> out;
  for (auto& r : list) {
    if (!r->isDeleted) out[r->historyId] = r;
  }
  return out;
}

// A design as the design screen holds it, saved through the save dialog's path.
inline quorvel::DriveHistoryEntity aDesign() {
  quorvel::testing::DesignOnScreen on;
  on.design.driveRSpeed = 1750;
  on.design.driveNSpeed = 875;
  on.design.engineLoad = 10;
  on.beltCodes = {3, 7};
  on.design.fieldToUnitMap =
      quorvel::FieldUnitMap{.load = quorvel::PowerUnit::kilowatt, .lengths = {}};
  return on.record();
}

}  // namespace quorvel_test
