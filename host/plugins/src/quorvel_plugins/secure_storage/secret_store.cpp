#include "quorvel_plugins/secure_storage/secret_store.h"

#include <libsecret/secret.h>

#include <utility>

namespace quorvane {

namespace {

const SecretSchema* schema() {
  static const SecretSchema kSchema = [] {
    SecretSchema made{};
    made.name = "org.quorvel.SecureStorage";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"collection", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &kSchema;
}

// The daemon reached earlier is no longer there (restarted, or ended and started again).
class ServiceGone : public SecretStoreError {
 public:
  using SecretStoreError::SecretStoreError;
};

// Turns a GError into SecretStoreError (and frees it); does nothing without an error.
void throwOnError(GError* error, const char* what) {
  if (error == nullptr) return;
  // libsecret keeps the daemon's bus name and session of its first call: once the daemon has
  // gone, they name nothing.
  const bool gone = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                    g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                    g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
  std::string message = std::string(what) + ": " + (error->message ? error->message : "");
  g_error_free(error);
  if (gone) throw ServiceGone(message);
  throw SecretStoreError(message);
}

// Runs `call`, once more against the daemon running now when the one it reached has gone.
template <typename Call>
auto onTheRunningDaemon(const Call& call) {
  try {
    return call();
  } catch (const ServiceGone&) {
    secret_service_disconnect();
    return call();
  }
}

// The secret service, released with the holder.
class Service {
 public:
  Service() {
    GError* error = nullptr;
    _service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    throwOnError(error, "cannot reach the secret service");
  }
  ~Service() { g_object_unref(_service); }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  SecretService* get() const { return _service; }

 private:
  SecretService* _service = nullptr;
};

enum class KeyringState { unlocked, unlockedNow, locked };

// The default keyring, where entries are written, unlocked if it was locked (the user is asked
// to). A desktop without one yet has nothing locked: the first write makes it.
KeyringState unlockDefaultKeyring(const Service& service) {
  GError* error = nullptr;
  SecretCollection* keyring = secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  throwOnError(error, "cannot read from the secret service");
  if (keyring == nullptr) return KeyringState::unlocked;
  KeyringState state = KeyringState::unlocked;
  if (secret_collection_get_locked(keyring)) {
    GList* objects = g_list_append(nullptr, keyring);
    const gint unlocked =
        secret_service_unlock_sync(service.get(), objects, nullptr, nullptr, &error);
    g_list_free(objects);
    state = unlocked > 0 ? KeyringState::unlockedNow : KeyringState::locked;
  }
  g_object_unref(keyring);
  throwOnError(error, "cannot unlock the secret service");
  return state;
}

}  // namespace

SecretStore::SecretStore(std::string collection) : _collection(std::move(collection)) {}

void SecretStore::close() {
  _closed = true;
}

void SecretStore::checkOpen() const {
  if (_closed) throw SecretStoreError("the secret store has closed");
}

std::optional<std::string> SecretStore::read(const std::string& key) const {
  checkOpen();
  auto lookUp = [this, &key]() -> std::optional<std::string> {
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "collection",
                                               _collection.c_str(), "key", key.c_str(), nullptr);
    throwOnError(error, "cannot read from the secret service");
    if (value == nullptr) return std::nullopt;
    std::string result(value);
    secret_password_free(value);
    return result;
  };
  return onTheRunningDaemon([&]() -> std::optional<std::string> {
    if (std::optional<std::string> found = lookUp()) return found;
    // Closed while the keyring asked the user: nothing more is asked.
    checkOpen();
    // A refused unlock prompt also finds nothing, and so does a locked keyring whose entries
    // the search cannot see: nothing found counts as absent only where nothing is locked.
    const Service service;
    if (hasLockedItem(service.get(), key)) {
      throw SecretStoreError("cannot read from the secret service: locked");
    }
    switch (unlockDefaultKeyring(service)) {
      case KeyringState::unlocked:
        return std::nullopt;
      case KeyringState::unlockedNow:
        return lookUp();
      case KeyringState::locked:
        break;
    }
    throw SecretStoreError("cannot read from the secret service: locked");
  });
}

bool SecretStore::hasLockedItem(SecretService* service, const std::string& key) const {
  GError* error = nullptr;
  GHashTable* attributes = secret_attributes_build(schema(), "collection", _collection.c_str(),
                                                   "key", key.c_str(), nullptr);
  // No unlock flag: this look never prompts.
  GList* items =
      secret_service_search_sync(service, schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  throwOnError(error, "cannot read from the secret service");
  bool locked = false;
  for (GList* each = items; each != nullptr; each = each->next) {
    locked = locked || secret_item_get_locked(static_cast<SecretItem*>(each->data));
  }
  g_list_free_full(items, g_object_unref);
  return locked;
}

void SecretStore::write(const std::string& key, const std::string& value) const {
  checkOpen();
  const std::string label = _collection + ": " + key;
  onTheRunningDaemon([&] {
    GError* error = nullptr;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                               nullptr, &error, "collection", _collection.c_str(), "key",
                               key.c_str(), nullptr);
    throwOnError(error, "cannot write to the secret service");
  });
}

bool SecretStore::remove(const std::string& key) const {
  checkOpen();
  return onTheRunningDaemon([&] {
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(
        schema(), nullptr, &error, "collection", _collection.c_str(), "key", key.c_str(), nullptr);
    throwOnError(error, "cannot delete from the secret service");
    return removed != FALSE;
  });
}

void SecretStore::removeAll() const {
  checkOpen();
  onTheRunningDaemon([&] {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "collection", _collection.c_str(),
                               nullptr);
    throwOnError(error, "cannot delete from the secret service");
  });
}

}  // namespace quorvane
