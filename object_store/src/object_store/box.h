// A named box: every record held in memory as a live object (reading a key twice gives the same
// object), every change written through to the box file at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "object_store/adapter_registry.h"
#include "object_store/box_file.h"
#include "object_store/key.h"
#include "object_store/stored_object.h"

namespace object_store {

class Database;

class BoxBase : public std::enable_shared_from_this<BoxBase> {
 public:
  virtual ~BoxBase();
  BoxBase(const BoxBase&) = delete;
  BoxBase& operator=(const BoxBase&) = delete;

  const std::string& name() const { return name_; }
  bool isOpen() const;
  bool isEncrypted() const { return encrypted_; }
  std::size_t length() const;
  // Keys in key order.
  std::vector<Key> keys() const;
  bool containsKey(const Key& key) const;
  // Removes the record under the key (nothing when absent).
  void remove(const Key& key);
  // Closes the file; the box's objects then belong to no box. The database forgets the box.
  void close();

 protected:
  BoxBase(Database& database, std::string name, std::type_index recordType,
          const AdapterRegistry& registry);

  std::shared_ptr<void> getAny(const Key& key) const;
  std::vector<std::shared_ptr<void>> valuesAny() const;
  void putAny(const Key& key, std::shared_ptr<void> object, StoredObject* stored);
  Key addAny(std::shared_ptr<void> object, StoredObject* stored);
  virtual StoredObject* storedOfAny(const std::shared_ptr<void>& object) const = 0;

 private:
  friend class Database;
  friend class StoredObject;
  struct Entry {
    std::shared_ptr<void> object;
    StoredObject* stored = nullptr;
  };

  void load(std::unique_ptr<BoxFile> file);
  void saveObject(StoredObject& object, const Key& key);
  void putLocked(const Key& key, std::shared_ptr<void> object, StoredObject* stored);
  void removeLocked(const Key& key);
  void requireOpen() const;
  std::vector<std::uint8_t> encode(const void* object) const;

  Database& database_;
  const std::string name_;
  const std::type_index recordType_;
  const AdapterRegistry& registry_;
  bool encrypted_ = false;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<BoxFile> file_;
  std::map<Key, Entry> entries_;
  std::int64_t nextAutoKey_ = 0;
};

template <typename T>
class Box : public BoxBase {
 public:
  Box(Database& database, std::string name, const AdapterRegistry& registry)
      : BoxBase(database, std::move(name), typeid(T), registry) {}

  // The live object under the key, or null.
  std::shared_ptr<T> get(const Key& key) const { return std::static_pointer_cast<T>(getAny(key)); }
  // Every live object, in key order.
  std::vector<std::shared_ptr<T>> values() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& object : valuesAny()) out.push_back(std::static_pointer_cast<T>(object));
    return out;
  }
  // Stores the object under the key, replacing what was there. The write is committed before
  // the box in memory changes, so a failed write changes nothing.
  void put(const Key& key, std::shared_ptr<T> record) { putAny(key, record, storedOf(record)); }
  // Stores the object under the next automatic integer key (one above every integer key the box
  // has held in this session or holds on disk) and returns that key.
  Key add(std::shared_ptr<T> record) { return addAny(record, storedOf(record)); }

 protected:
  StoredObject* storedOfAny(const std::shared_ptr<void>& object) const override {
    return storedOf(std::static_pointer_cast<T>(object));
  }

 private:
  static StoredObject* storedOf(const std::shared_ptr<T>& record) {
    if constexpr (std::is_base_of_v<StoredObject, T>) {
      return record.get();
    } else {
      return nullptr;
    }
  }
};

}  // namespace object_store
