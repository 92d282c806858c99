// Shared fixtures of the saved-project and usage-event tests: a temporary store folder, an
// in-memory key-value store and complete sample records.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "object_store/key.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "vyrd_store/store/store.h"

namespace quorvel_test {

class FakeStore : public vyrd_store::Store<std::string> {
 public:
  void add(const std::string& key, const std::string& value) override {
    std::lock_guard lock(mutex_);
    values_[key] = value;
  }
  std::optional<std::string> get(const std::string& key) override {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool del(const std::string& key) override {
    std::lock_guard lock(mutex_);
    return values_.erase(key) != 0;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

// A signed-in session of the identity SDK that lasts an hour: a call then fails on an unanswered
// service, not on a missing session (which signs the user out).
inline void storeSignedInSession(FakeStore& store) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  store.add("access_token", "access");
  store.add("auth_time", std::to_string(now));
  store.add("auth_expires", std::to_string(now + 3600));
}

// Runs the task to its end on a local event loop and hands back its value or rethrows its error.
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

// Cuts the last byte off the stored (sealed) record under the text key, so that it fails its
// integrity check; the box must not be open. False when no such record is stored.
inline bool damageStoredRecord(const std::filesystem::path& boxFile, const std::string& key) {
  const std::vector<std::uint8_t> encoded = object_store::Key(key).encoded();
  sqlite3* db = nullptr;
  if (sqlite3_open(boxFile.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE records SET payload = substr(payload, 1, length(payload) - 1) "
                     "WHERE key = ?1",
                     -1, &st, nullptr);
  sqlite3_bind_blob(st, 1, encoded.data(), static_cast<int>(encoded.size()), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return done;
}

// Damages the table page (4096 bytes) that holds the row of the key: its page type becomes one
// SQLite does not know, so every read through it fails. False when no such page is found.
inline bool damageTablePageOf(const std::filesystem::path& boxFile, const std::string& key) {
  std::ifstream in(boxFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::vector<std::uint8_t> encoded = object_store::Key(key).encoded();
  const std::string needle(encoded.begin(), encoded.end());
  constexpr std::size_t kPage = 4096;
  for (std::size_t page = 1; (page + 1) * kPage <= bytes.size(); ++page) {
    // 13: a table leaf page, the one that holds the row itself.
    if (bytes[page * kPage] != 13) continue;
    if (bytes.substr(page * kPage, kPage).find(needle) == std::string::npos) continue;
    bytes[page * kPage] = static_cast<char>(0x7F);
    std::ofstream out(boxFile, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
  }
  return false;
}

inline std::string urlSafeKeyText(char fill, int size = 32) {
  return QByteArray(size, fill).toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

inline std::shared_ptr<quorvel::NewDriveDesignData> sampleNewDesign() {
  auto d = std::make_shared<quorvel::NewDriveDesignData>();
  *d = {true, 1750.0, 875.5, 10.0,         800.0, 1.7,  1.2,  "normal", "7",
        "",   0.0,    25.4,  300.0,        320.5, 50.0, 60.0, "1.125",  "Inch",
        3.0,  3.0,    "35",  "MilliMeter", "mm",  "In", "",   "mm",     "Hp"};
  return d;
}

inline std::shared_ptr<quorvel::ExistingDriveDesignData> sampleExistingDesign() {
  auto d = std::make_shared<quorvel::ExistingDriveDesignData>();
  d->isVBelt = true;
  d->driveNFlanged = true;
  d->serviceFactorSynchronousBelt = 1.7;
  d->serviceFactorVBelt = 1.2;
  d->serviceFactorOperatingCondition = "continuous";
  d->serviceFactorDriveRId = "3";
  d->serviceFactorDriveNId = "41";
  d->driveRDiameter = 32;
  d->driveNDiameter = 64;
  d->driveRSpeed = 1750;
  d->driveNSpeed = 875;
  d->adjustablePulleyIndex = 1;
  d->beltGrooves = "3";
  d->centerDistance = 762.0;
  d->stockBeltLength = 1000;
  d->actualBeltLength = 1003.25;
  d->powerLoad = 7.5;
  d->distanceOrBeltLengthCalculationType = "stock belt length";
  d->powerLoadUnit = "kW";
  d->driveDiameterUnit = "mm";
  d->distanceOrBeltLengthCalculationTypeUnit = "mm";
  return d;
}

inline std::shared_ptr<quorvel::DriveHistoryEntity> sampleEntity(const std::string& id) {
  auto e = std::make_shared<quorvel::DriveHistoryEntity>();
  e->historyId = id;
  e->name = "Conveyor " + id;
  e->dateOfCreation = 1700000000;
  e->lastModificationDate = 1700000100;
  e->driveType = "TWO_PULLEY";
  e->solutionType = "NEW_DRIVE_DESIGN";
  e->description = "line 3";
  e->selectedBelt = std::make_shared<std::vector<int>>(std::vector<int>{101, 126, 148});
  e->newDriveDesignData = sampleNewDesign();
  e->energySavingsData =
      std::make_shared<quorvel::EnergySavingsData>(quorvel::EnergySavingsData{40, 50, 0.12});
  e->isSynced = false;
  e->syncStatus = "created";
  e->lastSyncedAt = 0;
  return e;
}

}  // namespace quorvel_test
