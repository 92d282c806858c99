#include "quorvel/drive_history/repos/database.h"

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/logging/app_events_logger_entity.h"

namespace quorvel {

object_store::Database& Database::init(const std::filesystem::path& documentsFolder) {
  object_store::Database& database = object_store::Database::init(documentsFolder);
  registerAdapters(database);
  return database;
}

void Database::registerAdapters(object_store::Database& database) {
  database.registerAdapter(std::make_shared<DriveHistoryEntityAdapter>());
  database.registerAdapter(std::make_shared<NewDriveDesignDataAdapter>());
  database.registerAdapter(std::make_shared<ExistingDriveDesignDataAdapter>());
  database.registerAdapter(std::make_shared<EnergySavingsDataAdapter>());
  database.registerAdapter(std::make_shared<AppEventsLoggerEntityAdapter>());
}

}  // namespace quorvel
