/*
 * Keeps a map of live objects in step with a box file. Loading decodes the file's records into
 * that map and sets aside the keys of those it cannot use; afterwards reads are answered from the
 * map alone. Changes go to the file first and reach the map once the file call has returned, both
 * under one lock, so an exception from the file leaves the map as it was. Objects that derive from
 * StoredObject are told which box and key hold them, and are detached before their entry goes.
 */
#include "object_store/box.h"

#include <algorithm>
#include <limits>
#include <set>

#include "object_store/binary_io.h"
#include "object_store/database.h"
#include "object_store/store_error.h"

namespace object_store {

BoxBase::BoxBase(Database& database, std::string name, std::type_index recordType,
                 const AdapterRegistry& registry)
    : database_(database), name_(std::move(name)), recordType_(recordType), registry_(registry) {}

BoxBase::~BoxBase() = default;

// Needs a box already owned by a shared_ptr: in a constructor weak_from_this would give an empty
// pointer and storedOfAny would still be pure virtual.
void BoxBase::load(std::unique_ptr<BoxFile> file) {
  std::lock_guard lock(mutex_);
  encrypted_ = file->encrypted();
  BoxFile::Contents contents = file->readAll();
  std::map<Key, Entry> entries;
  std::set<std::vector<std::uint8_t>, EncodedKeyLess> unreadable(contents.unreadable.begin(),
                                                                 contents.unreadable.end());
  const auto setAside = [&](const Key& key) { unreadable.insert(key.encoded()); };
  for (auto& [key, bytes] : contents.records) {
    // A record that cannot be read is set aside, so the others can still be used.
    Value value;
    try {
      BinaryReader reader(bytes, registry_);
      value = reader.read();
    } catch (const std::exception&) {
      setAside(key);
      continue;
    }
    const TypeAdapterBase* adapter =
        value.is<RecordValue>() ? registry_.find(value.as<RecordValue>().typeId) : nullptr;
    // Three cases end here: a value that is no record, a type id without an adapter, and an
    // adapter for another type than this box's. The last check matters because Box<T> later casts
    // the untyped pointer to T without looking.
    if (adapter == nullptr || adapter->recordType() != recordType_) {
      setAside(key);
      continue;
    }
    const auto& object = value.as<RecordValue>().object;
    entries.emplace(key, Entry{object, storedOfAny(object)});
  }
  // Automatic keys never land on a record set aside.
  nextAutoKey_ = 0;
  for (const auto& [key, entry] : entries) {
    if (key.isInt()) noteIntKey(key.intValue());
  }
  // Keys set aside count too, or add() could pick one and overwrite a record that is still in the
  // file. An encoding that does not decode yields no integer to count and is passed over.
  for (const auto& encoded : unreadable) {
    try {
      const Key key = Key::decode(encoded);
      if (key.isInt()) noteIntKey(key.intValue());
    } catch (const std::exception&) {
    }
  }
  file_ = std::move(file);
  entries_ = std::move(entries);
  unreadable_ = std::move(unreadable);
  // Attaching comes last, when file_ and entries_ are in place, because saveObject looks the
  // object up there.
  for (auto& [key, entry] : entries_) {
    if (entry.stored != nullptr) entry.stored->attach(weak_from_this(), key);
  }
}

// Only ever raises the next key. Starting from 0, noting 3 gives 4, noting 7 gives 8, and noting
// -5 leaves 8, since max(8, -4) is 8. The largest integer is handled apart because key + 1 would
// overflow.
void BoxBase::noteIntKey(std::int64_t key) {
  if (!nextAutoKey_) return;
  if (key == std::numeric_limits<std::int64_t>::max()) {
    nextAutoKey_.reset();
  } else {
    nextAutoKey_ = std::max(*nextAutoKey_, key + 1);
  }
}

// Does not advance the counter: putLocked does that through noteIntKey after the write. An add
// that fails therefore leaves the same key for the next one.
Key BoxBase::nextAutoKey() const {
  if (!nextAutoKey_) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "Box \"" + name_ + "\" has no automatic key left.");
  }
  return Key(*nextAutoKey_);
}

std::size_t BoxBase::unreadableCount() const {
  std::lock_guard lock(mutex_);
  return unreadable_.size();
}

std::vector<Key> BoxBase::unreadableKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<Key> out;
  for (const auto& encoded : unreadable_) {
    try {
      out.push_back(Key::decode(encoded));
    } catch (const std::exception&) {
    }
  }
  return out;
}

bool BoxBase::isOpen() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

// Reads file_ without locking, so callers hold mutex_ already.
void BoxBase::requireOpen() const {
  if (!file_)
    throw StoreError(StoreError::Kind::invalidArgument, "Box \"" + name_ + "\" is closed.");
}

std::size_t BoxBase::length() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<Key> BoxBase::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<Key> out;
  out.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

bool BoxBase::containsKey(const Key& key) const {
  std::lock_guard lock(mutex_);
  return entries_.count(key) != 0;
}

std::shared_ptr<void> BoxBase::getAny(const Key& key) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second.object;
}

std::vector<std::shared_ptr<void>> BoxBase::valuesAny() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<void>> out;
  out.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) out.push_back(entry.object);
  return out;
}

// Takes no lock, as it uses just the registry and the record type. The object must not change
// while it is being read here.
std::vector<std::uint8_t> BoxBase::encodeAny(const void* object) const {
  BinaryWriter writer(registry_);
  const TypeAdapterBase* adapter = registry_.find(recordType_);
  if (adapter == nullptr) {
    throw StoreError(StoreError::Kind::invalidArgument, "No adapter for the box's records.");
  }
  writer.writeRecordOf(recordType_, object);
  return writer.take();
}

void BoxBase::putLocked(const Key& key, std::shared_ptr<void> object, StoredObject* stored,
                        const std::vector<std::uint8_t>* bytes) {
  requireOpen();
  if (!object) throw StoreError(StoreError::Kind::invalidArgument, "No record given.");
  if (stored != nullptr) {
    // An object remembers a single box and key, so storing it in a second place would leave the
    // first entry unable to save it. Putting it again under its own key passes, and so does an
    // object whose former box is closed or gone.
    const auto m = stored->membership();
    const auto owner = m.box.lock();
    // When the owner is this box, isOpen locks mutex_ a second time on the same thread; the mutex
    // has to be recursive for that.
    if (owner && owner->isOpen() && (owner.get() != this || !(m.key && *m.key == key))) {
      throw StoreError(StoreError::Kind::invalidArgument,
                       "The object is already stored under another key or in another box.");
    }
  }
  file_->put(key, bytes != nullptr ? *bytes : encodeAny(object.get()));
  unreadable_.erase(key.encoded());
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    // The old object is detached before the entry is overwritten, since the entry may hold the
    // last reference and stored is a plain pointer into that object. Putting the same object again
    // skips this.
    if (found->second.stored != nullptr && found->second.stored != stored) {
      found->second.stored->detach();
    }
    found->second = Entry{std::move(object), stored};
  } else {
    entries_.emplace(key, Entry{std::move(object), stored});
  }
  if (stored != nullptr) stored->attach(weak_from_this(), key);
  if (key.isInt()) noteIntKey(key.intValue());
}

void BoxBase::putAny(const Key& key, std::shared_ptr<void> object, StoredObject* stored) {
  std::lock_guard lock(mutex_);
  putLocked(key, std::move(object), stored, nullptr);
}

Key BoxBase::addAny(std::shared_ptr<void> object, StoredObject* stored) {
  std::lock_guard lock(mutex_);
  const Key key = nextAutoKey();
  putLocked(key, std::move(object), stored, nullptr);
  return key;
}

// The file gets the given bytes while the map gets the live object, which may have changed since
// they were taken. Such changes reach the file with the next save or put.
void BoxBase::putEncodedAny(const Key& key, std::shared_ptr<void> object, StoredObject* stored,
                            std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  putLocked(key, std::move(object), stored, &bytes);
}

Key BoxBase::addEncodedAny(std::shared_ptr<void> object, StoredObject* stored,
                           std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  const Key key = nextAutoKey();
  putLocked(key, std::move(object), stored, &bytes);
  return key;
}

void BoxBase::saveObject(StoredObject& object, const Key& key) {
  std::lock_guard lock(mutex_);
  requireOpen();
  const auto found = entries_.find(key);
  // Comparing addresses, not just keys, refuses an object whose place under the key has been taken
  // by another.
  if (found == entries_.end() || found->second.stored != &object) {
    throw StoreError(StoreError::Kind::invalidArgument, "The object belongs to no box.");
  }
  // Encodes through the entry's pointer, which is the address of the record itself; the
  // StoredObject base may lie at another address within it.
  file_->put(key, encodeAny(found->second.object.get()));
}

void BoxBase::removeLocked(const Key& key) {
  requireOpen();
  const auto found = entries_.find(key);
  if (found == entries_.end()) return;
  file_->remove(key);
  if (found->second.stored != nullptr) found->second.stored->detach();
  entries_.erase(found);
}

void BoxBase::remove(const Key& key) {
  std::lock_guard lock(mutex_);
  removeLocked(key);
}

std::size_t BoxBase::keepLast(std::size_t count) {
  std::lock_guard lock(mutex_);
  requireOpen();
  if (entries_.size() <= count) return 0;
  std::vector<Key> oldest;
  // With 5 entries and a count of 2 this collects the first 3 keys. Nothing is erased yet, so the
  // size in the condition stays at 5.
  for (auto it = entries_.begin(); oldest.size() < entries_.size() - count; ++it) {
    oldest.push_back(it->first);
  }
  file_->removeAll(oldest);
  for (const Key& key : oldest) {
    // The lookup cannot miss: the keys came from this map and the lock has been held since.
    const auto found = entries_.find(key);
    if (found->second.stored != nullptr) found->second.stored->detach();
    entries_.erase(found);
  }
  return oldest.size();
}

void BoxBase::close() {
  {
    std::lock_guard lock(mutex_);
    // A second close returns here, so the database is told once.
    if (!file_) return;
    file_.reset();
    for (auto& [key, entry] : entries_) {
      if (entry.stored != nullptr) entry.stored->detach();
    }
    entries_.clear();
    unreadable_.clear();
  }
  // Runs after the block has released mutex_, so this call does not hold the box's lock while the
  // database does its part.
  database_.forgetBox(name_, this);
}

}  // namespace object_store
