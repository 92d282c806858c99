// Synchronisation of saved projects against the local service emulator: a first full pull of
// 2,000 records into an empty store, and an incremental synchronisation that pushes 10 local
// edits.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "service_emulator/testing/emulator_process.h"
#include "support/memory_store.h"
#include "vyrd/vyrd.h"
#include "zelq/zelq.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kChanges = 10;
constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
constexpr const char* kEmail = "bench@example.com";
constexpr const char* kPassword = "Str0ng#Passw0rd";

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "qv_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

template <typename T>
T await(QCoro::Task<T>&& task) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        value.emplace(true);
      } else {
        value.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto runner = run();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

quorvel::DriveHistoryEntity project(int i) {
  quorvel::DriveHistoryEntity e;
  e.name = "Project " + std::to_string(i);
  e.driveType = "TWO_PULLEY";
  e.solutionType = i % 2 ? "NEW_DRIVE_DESIGN" : "EXISTING_DRIVE_DESIGN";
  *e.selectedBelt = {101, 126, 148};
  e.newDriveDesignData = std::make_shared<quorvel::NewDriveDesignData>();
  e.newDriveDesignData->driveRSpeed = 1750;
  e.existingDriveDesignData = std::make_shared<quorvel::ExistingDriveDesignData>();
  e.existingDriveDesignData->centerDistance = 800;
  e.energySavingsData =
      std::make_shared<quorvel::EnergySavingsData>(quorvel::EnergySavingsData{40, 50, 0.12});
  return e;
}

// One emulator with one signed-in account holding kRecords projects, shared by both runs.
struct Account {
  Account() : store(std::make_shared<vyrd::testing::MemoryStore>()) {
    app();
    const std::string root = readFile(qv_testing::EmulatorProcess::rootPemPath());
    store->add("clientId", "p3xwt7nzc0q9yfe2sulk8hm5do");
    store->add("clientSecret", "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba");
    store->add("sk", "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u");
    vyrd = std::make_unique<vyrd::VYRD>(
        store, vyrd::Configuration::forIdentityBase(emulator.identityUrl(), kAppClientId, root));
    auto& users = vyrd->userManager();
    users.create({kEmail, "1700000000000", "+10000000000", kPassword, "en-US"});
    const auto code = emulator.latestCode(kEmail, "verification");
    if (!code) throw std::runtime_error("no verification code");
    users.verify({kEmail, *code});
    vyrd->authenticationManager().authenticateUser({kEmail, kPassword});
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();
    zelq = std::make_unique<zelq::ZELQ>(store, zelq::Configuration{kAppClientId, base, root});
    provider = std::make_unique<quorvel::DriveHistoryProvider>(*zelq, *vyrd);
    for (int i = 0; i < kRecords; ++i) provider->saveDriveDesignRecord(project(i));
  }

  qv_testing::EmulatorProcess emulator;
  std::shared_ptr<vyrd::testing::MemoryStore> store;
  std::unique_ptr<vyrd::VYRD> vyrd;
  std::unique_ptr<zelq::ZELQ> zelq;
  std::unique_ptr<quorvel::DriveHistoryProvider> provider;
};

Account& account() {
  static Account instance;
  return instance;
}

// One installation: its own store folder over the shared account.
struct Machine {
  explicit Machine(Account& a) : database(folder.path().toStdString()) {
    quorvel::Database::registerAdapters(database);
    repo = std::make_unique<quorvel::DriveHistoryRepo>("", "", database, secure);
    repo->initializeRepo("bench-user", std::string(43, 'A'));
    service = std::make_unique<quorvel::DriveHistoryService>(*repo, *a.provider, secure);
  }
  QTemporaryDir folder;
  vyrd::testing::MemoryStore secure;
  object_store::Database database;
  std::unique_ptr<quorvel::DriveHistoryRepo> repo;
  std::unique_ptr<quorvel::DriveHistoryService> service;
};

void BM_FirstFullSync(benchmark::State& state) {
  Account& a = account();
  for (auto _ : state) {
    state.PauseTiming();
    auto machine = std::make_unique<Machine>(a);
    state.ResumeTiming();
    await(machine->service->syncWithServer());
    state.PauseTiming();
    const auto records = await(machine->repo->getAllDriveHistories());
    if (records.size() < static_cast<std::size_t>(kRecords)) state.SkipWithError("records lost");
    machine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FirstFullSync)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IncrementalSyncWithTenChanges(benchmark::State& state) {
  Account& a = account();
  Machine machine(a);
  await(machine.service->syncWithServer());
  auto records = await(machine.repo->getAllDriveHistories());
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kChanges; ++i) {
      auto& r = records[static_cast<std::size_t>((round * kChanges + i) % records.size())];
      r->name = "Edited " + std::to_string(round) + "-" + std::to_string(i);
      r->syncStatus = "modified";
      r->isSynced = false;
      r->lastModificationDate = quorvel::historyNowSeconds() + 3600;
      await(machine.repo->updateDriveHistory(r));
    }
    ++round;
    state.ResumeTiming();
    await(machine.service->syncWithServer());
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_IncrementalSyncWithTenChanges)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
