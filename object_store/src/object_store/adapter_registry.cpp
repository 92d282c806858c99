/*
 * Keeps one adapter per type id and per record type, so that encoded bytes can be resolved by id
 * and C++ objects by type. Registration checks both maps before it changes either. The id map owns
 * the adapters and the type map only points at them. One mutex guards both.
 */
#include "object_store/adapter_registry.h"

#include <string>

#include "object_store/store_error.h"

namespace object_store {

void AdapterRegistry::registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter) {
  if (!adapter) throw StoreError(StoreError::Kind::invalidArgument, "No adapter given.");
  std::lock_guard lock(mutex_);
  const auto found = byId_.find(adapter->typeId());
  if (found != byId_.end()) {
    // The adapter already held stays, so pointers handed out by find keep their target.
    if (*found->second == *adapter) return;
    throw StoreError(StoreError::Kind::invalidArgument,
                     "Type id " + std::to_string(adapter->typeId()) + " is already registered.");
  }
  if (byType_.count(adapter->recordType()) != 0) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "The record type already has an adapter under another type id.");
  }
  // The plain pointer is taken first, because the next line moves the shared pointer away.
  byType_.emplace(adapter->recordType(), adapter.get());
  byId_.emplace(adapter->typeId(), std::move(adapter));
}

const TypeAdapterBase* AdapterRegistry::find(std::uint8_t typeId) const {
  std::lock_guard lock(mutex_);
  const auto found = byId_.find(typeId);
  return found == byId_.end() ? nullptr : found->second.get();
}

const TypeAdapterBase* AdapterRegistry::find(std::type_index recordType) const {
  std::lock_guard lock(mutex_);
  const auto found = byType_.find(recordType);
  return found == byType_.end() ? nullptr : found->second;
}

std::vector<std::uint8_t> AdapterRegistry::typeIds() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> ids;
  for (const auto& [id, adapter] : byId_) ids.push_back(id);
  return ids;
}

}  // namespace object_store
