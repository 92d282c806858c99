// Start-up of the object store: the store in the user's documents folder, with the adapters of
// every record kind registered under their fixed type ids (1, 2, 4, 6, 7).
#pragma once

#include <filesystem>

#include "object_store/database.h"

namespace quorvel {

class Database {
 public:
  // Once, before any box is opened.
  static object_store::Database& init(const std::filesystem::path& documentsFolder);
  static void registerAdapters(object_store::Database& database);
};

}  // namespace quorvel
