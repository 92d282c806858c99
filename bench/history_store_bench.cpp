// The history screen's load (open a box of 5,000 saved projects and list them) and one save.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "object_store/database.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/repos/database.h"

namespace {

constexpr int kProjects = 5000;
const std::vector<std::uint8_t> kBoxKey(32, 0x42);

std::shared_ptr<quorvel::DriveHistoryEntity> project(int i) {
  auto e = std::make_shared<quorvel::DriveHistoryEntity>();
  e->historyId = "srv-" + std::to_string(i);
  e->name = "Project " + std::to_string(i);
  e->dateOfCreation = 1700000000 + i;
  e->lastModificationDate = e->dateOfCreation;
  e->driveType = "TWO_PULLEY";
  e->solutionType = "NEW_DRIVE_DESIGN";
  e->description = "Conveyor drive of line " + std::to_string(i % 40);
  e->selectedBelt = std::make_shared<std::vector<int>>(std::vector<int>{101, 126, 148, 150});
  e->newDriveDesignData = std::make_shared<quorvel::NewDriveDesignData>();
  e->newDriveDesignData->driveRSpeed = 1750;
  e->newDriveDesignData->centerDistanceUnit = "mm";
  e->energySavingsData =
      std::make_shared<quorvel::EnergySavingsData>(quorvel::EnergySavingsData{40, 50, 0.12});
  e->syncStatus = "synced";
  e->isSynced = true;
  return e;
}

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

void openAndListHistory(benchmark::State& state) {
  Folder folder;
  {
    object_store::Database db(folder.path);
    quorvel::Database::registerAdapters(db);
    auto box = db.openBox<quorvel::DriveHistoryEntity>("drive_history_bench", kBoxKey);
    for (int i = 0; i < kProjects; ++i) box->put(project(i)->historyId, project(i));
  }
  for (auto _ : state) {
    object_store::Database db(folder.path);
    quorvel::Database::registerAdapters(db);
    auto box = db.openBox<quorvel::DriveHistoryEntity>("drive_history_bench", kBoxKey);
    auto list = box->values();
    benchmark::DoNotOptimize(list.data());
    if (list.size() != kProjects) state.SkipWithError("wrong record count");
  }
}
BENCHMARK(openAndListHistory)->Unit(benchmark::kMillisecond);

void saveOneProject(benchmark::State& state) {
  Folder folder;
  object_store::Database db(folder.path);
  quorvel::Database::registerAdapters(db);
  auto box = db.openBox<quorvel::DriveHistoryEntity>("drive_history_bench", kBoxKey);
  int i = 0;
  for (auto _ : state) {
    auto record = project(i++);
    box->put(record->historyId, record);
  }
}
BENCHMARK(saveOneProject)->Unit(benchmark::kMicrosecond);

}  // namespace
