// Base of records that remember the box and key they are stored under, so that they can write
// themselves back or delete themselves in place.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "object_store/key.h"

namespace object_store {

class BoxBase;

class StoredObject {
 public:
  StoredObject() = default;
  virtual ~StoredObject() = default;
  // A copy is a new object: it belongs to no box.
  StoredObject(const StoredObject&) {}
  StoredObject& operator=(const StoredObject&) { return *this; }

  bool isInBox() const;
  std::optional<Key> key() const;
  std::shared_ptr<BoxBase> box() const;

  // Writes the object back under its key. StoreError (invalidArgument) when it belongs to no
  // open box.
  void save();
  // Removes the object from its box. StoreError (invalidArgument) when it belongs to no open box.
  void deleteFromBox();

 private:
  friend class BoxBase;
  struct Membership {
    std::weak_ptr<BoxBase> box;
    std::optional<Key> key;
  };
  Membership membership() const;
  void attach(std::weak_ptr<BoxBase> box, const Key& key);
  void detach();

  mutable std::mutex mutex_;
  Membership membership_;
};

}  // namespace object_store
