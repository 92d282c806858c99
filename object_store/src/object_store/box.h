// A named box: every record held in memory as a live object (reading a key twice gives the same
// object), every change written through to the box file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "object_store/adapter_registry.h"
#include "object_store/box_file.h"
#include "object_store/key.h"
#include "object_store/store_error.h"
#include "object_store/stored_object.h"

namespace object_store {

class Database;
template <typename T>
class Box;

// A record's bytes taken at one moment, to be written later (on another thread, say) while the
// thread that owns the object goes on changing it.
template <typename T>
class EncodedRecord {
 public:
  const std::shared_ptr<T>& record() const { return record_; }

 private:
  friend class Box<T>;
  EncodedRecord(std::shared_ptr<T> record, std::vector<std::uint8_t> bytes)
      : record_(std::move(record)), bytes_(std::move(bytes)) {}

  std::shared_ptr<T> record_;
  std::vector<std::uint8_t> bytes_;
};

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
  // Records that fail their integrity check or cannot be read: they are left in the file as they
  // are and are not among keys() or values(). Storing a record under such a key replaces it;
  // remove() leaves it alone.
  std::size_t unreadableCount() const;
  // The keys of those records (a stored key that is not a valid key is only counted).
  std::vector<Key> unreadableKeys() const;
  // Removes the record under the key (nothing when absent).
  void remove(const Key& key);
  // Removes the records under the first keys in key order until at most `count` are left, in
  // one transaction (a bounded queue filled through add() loses its oldest). Returns how many
  // went.
  std::size_t keepLast(std::size_t count);
  // Closes the file; the box's objects then belong to no box. The database forgets the box.
  void close();

 protected:
  BoxBase(Database& database, std::string name, std::type_index recordType,
          const AdapterRegistry& registry);

  std::shared_ptr<void> getAny(const Key& key) const;
  std::vector<std::shared_ptr<void>> valuesAny() const;
  void putAny(const Key& key, std::shared_ptr<void> object, StoredObject* stored);
  Key addAny(std::shared_ptr<void> object, StoredObject* stored);
  void putEncodedAny(const Key& key, std::shared_ptr<void> object, StoredObject* stored,
                     std::vector<std::uint8_t> bytes);
  Key addEncodedAny(std::shared_ptr<void> object, StoredObject* stored,
                    std::vector<std::uint8_t> bytes);
  std::vector<std::uint8_t> encodeAny(const void* object) const;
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
  void putLocked(const Key& key, std::shared_ptr<void> object, StoredObject* stored,
                 const std::vector<std::uint8_t>* bytes);
  void removeLocked(const Key& key);
  void requireOpen() const;

  Database& database_;
  const std::string name_;
  const std::type_index recordType_;
  const AdapterRegistry& registry_;
  bool encrypted_ = false;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<BoxFile> file_;
  std::map<Key, Entry> entries_;
  // Encoded keys of the records set aside when the box was opened.
  std::set<std::vector<std::uint8_t>, EncodedKeyLess> unreadable_;
  // One above the largest integer key seen; empty once a key at the top of the range was seen,
  // so add() refuses instead of wrapping onto a key in use or set aside.
  std::optional<std::int64_t> nextAutoKey_ = 0;
  void noteIntKey(std::int64_t key);
  Key nextAutoKey() const;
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
  // has held in this session or holds on disk, unreadable records included) and returns that key.
  // Once the box has held the largest integer key there is none: StoreError (invalidArgument).
  Key add(std::shared_ptr<T> record) { return addAny(record, storedOf(record)); }

  // The record's bytes as it is now. Encoding reads the object: call it on the thread that
  // changes the object, then hand the result to put or add on any thread.
  EncodedRecord<T> encode(std::shared_ptr<T> record) const {
    if (!record) throw StoreError(StoreError::Kind::invalidArgument, "No record given.");
    auto bytes = encodeAny(record.get());
    return EncodedRecord<T>(std::move(record), std::move(bytes));
  }
  // As put and add above, writing the bytes taken by encode; the object becomes the live one.
  void put(const Key& key, EncodedRecord<T> encoded) {
    StoredObject* stored = storedOf(encoded.record_);
    putEncodedAny(key, std::move(encoded.record_), stored, std::move(encoded.bytes_));
  }
  Key add(EncodedRecord<T> encoded) {
    StoredObject* stored = storedOf(encoded.record_);
    return addEncodedAny(std::move(encoded.record_), stored, std::move(encoded.bytes_));
  }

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
