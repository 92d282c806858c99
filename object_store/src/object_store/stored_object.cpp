/*
 * Remembers the box and key of a record and passes saving and deleting on to that box. The mutex
 * guards the pair only while it is copied or replaced; readers work on the copy from membership(),
 * so no lock is held while the box is called.
 */
#include "object_store/stored_object.h"

#include "object_store/box.h"
#include "object_store/store_error.h"

namespace object_store {

StoredObject::Membership StoredObject::membership() const {
  std::lock_guard lock(mutex_);
  return membership_;
}

void StoredObject::attach(std::weak_ptr<BoxBase> box, const Key& key) {
  std::lock_guard lock(mutex_);
  membership_ = {std::move(box), key};
}

void StoredObject::detach() {
  std::lock_guard lock(mutex_);
  membership_ = {};
}

bool StoredObject::isInBox() const {
  const Membership m = membership();
  const auto box = m.box.lock();
  return box != nullptr && m.key.has_value() && box->isOpen();
}

// The key remains after the box is closed or destroyed, until detach clears it; isInBox checks the
// box too.
std::optional<Key> StoredObject::key() const {
  return membership().key;
}

std::shared_ptr<BoxBase> StoredObject::box() const {
  return membership().box.lock();
}

void StoredObject::save() {
  const Membership m = membership();
  // The shared pointer keeps the box alive until the call below returns.
  const auto box = m.box.lock();
  if (!box || !m.key) {
    throw StoreError(StoreError::Kind::invalidArgument, "The object belongs to no box.");
  }
  box->saveObject(*this, *m.key);
}

void StoredObject::deleteFromBox() {
  const Membership m = membership();
  const auto box = m.box.lock();
  if (!box || !m.key) {
    throw StoreError(StoreError::Kind::invalidArgument, "The object belongs to no box.");
  }
  box->remove(*m.key);
}

}  // namespace object_store
