// One installation of the application against the emulator, signed in to a shared account: its
// own store folder, secure store, sessions, box and drive-history service. `Provider` is the
// service gateway (a subclass lets a test hold or fail its calls).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/event_loop_wait.h"
#include "core/store_test_support.h"
#include "core/wait_until.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/emulator_fixture.h"

namespace quorvel_test {

template <typename Provider = quorvel::DriveHistoryProvider>
struct HistoryMachine {
  using Records = std::vector<std::shared_ptr<quorvel::DriveHistoryEntity>>;

  HistoryMachine(qv_testing::EmulatorProcess& emulator, const std::string& email,
                 std::string userId, std::string boxKey)
      : store(std::make_shared<vyrd::testing::MemoryStore>()),
        _userId(std::move(userId)),
        _boxKey(std::move(boxKey)) {
    const auto root = vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath());
    store->add("clientId", vyrd::testing::kClientId);
    store->add("clientSecret", vyrd::testing::kClientSecret);
    store->add("sk", vyrd::testing::kSecretName);
    vyrd = std::make_unique<vyrd::VYRD>(
        store, vyrd::Configuration::forIdentityBase(emulator.identityUrl(),
                                                    vyrd::testing::kAppClientId, root));
    vyrd->authenticationManager().authenticateUser({email, vyrd::testing::kPassword});
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();
    zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration{vyrd::testing::kAppClientId, base, root});
    provider = std::make_unique<Provider>(*zelq, *vyrd);
    open();
  }

  // A fresh database, repository and service over the machine's folder: also what a restart
  // finds.
  void open() {
    service.reset();
    repo.reset();
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    quorvel::Database::registerAdapters(*database);
    repo = std::make_unique<quorvel::DriveHistoryRepo>("", "", *database, *store);
    service = std::make_unique<quorvel::DriveHistoryService>(*repo, *provider, *store);
    service->initialize(_userId, _boxKey);
  }

  Records all() { return await(repo->getAllDriveHistories()); }
  std::shared_ptr<quorvel::DriveHistoryEntity> byName(const std::string& name) {
    for (auto& r : all()) {
      if (r->name == name) return r;
    }
    return nullptr;
  }
  void sync() { await(service->syncWithServer()); }
  // A project saved while the service could not be reached: the sample record under `name`,
  // changed first by `edit` when given.
  std::shared_ptr<quorvel::DriveHistoryEntity> saveOffline(
      const std::string& name, const std::function<void(quorvel::DriveHistoryEntity&)>& edit = {}) {
    auto record = sampleEntity("tmp");
    record->name = name;
    if (edit) edit(*record);
    await(repo->saveNewRecord(std::nullopt, record));
    return record;
  }

  QTemporaryDir folder;
  std::shared_ptr<vyrd::testing::MemoryStore> store;
  std::unique_ptr<vyrd::VYRD> vyrd;
  std::unique_ptr<zelq::ZELQ> zelq;
  std::unique_ptr<Provider> provider;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<quorvel::DriveHistoryRepo> repo;
  std::unique_ptr<quorvel::DriveHistoryService> service;

 private:
  std::string _userId;
  std::string _boxKey;
};

// A machine with the app-wide history holder over its service, synchronised as the application
// does.
struct HolderMachine : HistoryMachine<> {
  HolderMachine(qv_testing::EmulatorProcess& emulator, const std::string& email, std::string userId,
                std::string boxKey)
      : HistoryMachine(emulator, email, std::move(userId), std::move(boxKey)),
        cubit(std::make_unique<quorvel::DriveHistoryCubit>(*service, *store)) {}

  // False when the holder reports a failure.
  bool syncAsTheAppDoes() {
    const bool ok = await(cubit->syncWithServer());
    EXPECT_TRUE(quorvel::testing::waitUntil([&] { return !cubit->isSyncing(); }));
    return ok;
  }

  std::unique_ptr<quorvel::DriveHistoryCubit> cubit;
};

}  // namespace quorvel_test
