// The adapters known to a database, by type id and by record type.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

#include "object_store/type_adapter.h"

namespace object_store {

class AdapterRegistry {
 public:
  // Registering the same adapter class again is a no-op; another adapter under a taken type id,
  // or a second adapter for the same record type, is refused with StoreError.
  void registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter);
  const TypeAdapterBase* find(std::uint8_t typeId) const;
  const TypeAdapterBase* find(std::type_index recordType) const;
  std::vector<std::uint8_t> typeIds() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint8_t, std::shared_ptr<const TypeAdapterBase>> byId_;
  std::map<std::type_index, const TypeAdapterBase*> byType_;
};

}  // namespace object_store
