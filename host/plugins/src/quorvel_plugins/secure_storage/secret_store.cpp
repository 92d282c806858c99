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

// Turns a GError into SecretStoreError (and frees it); does nothing without an error.
void throwOnError(GError* error, const char* what) {
  if (error == nullptr) return;
  std::string message = std::string(what) + ": " + (error->message ? error->message : "");
  g_error_free(error);
  throw SecretStoreError(message);
}

}  // namespace

SecretStore::SecretStore(std::string collection)
    : _collection(std::move(collection)), _cancellable(g_cancellable_new()) {}

SecretStore::~SecretStore() {
  g_object_unref(_cancellable);
}

void SecretStore::cancel() {
  g_cancellable_cancel(_cancellable);
}

std::optional<std::string> SecretStore::read(const std::string& key) const {
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), _cancellable, &error, "collection",
                                             _collection.c_str(), "key", key.c_str(), nullptr);
  throwOnError(error, "cannot read from the secret service");
  if (value == nullptr) {
    // A refused unlock prompt also reads as nothing: an entry that is there but still locked
    // is a failure, not an absent entry.
    if (hasLockedItem(key)) throw SecretStoreError("cannot read from the secret service: locked");
    return std::nullopt;
  }
  std::string result(value);
  secret_password_free(value);
  return result;
}

bool SecretStore::hasLockedItem(const std::string& key) const {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, _cancellable, &error);
  throwOnError(error, "cannot reach the secret service");
  GHashTable* attributes = secret_attributes_build(schema(), "collection", _collection.c_str(),
                                                   "key", key.c_str(), nullptr);
  // No unlock flag: this look never prompts.
  GList* items = secret_service_search_sync(service, schema(), attributes, SECRET_SEARCH_ALL,
                                            _cancellable, &error);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  throwOnError(error, "cannot read from the secret service");
  bool locked = false;
  for (GList* each = items; each != nullptr; each = each->next) {
    locked = locked || secret_item_get_locked(static_cast<SecretItem*>(each->data));
  }
  g_list_free_full(items, g_object_unref);
  return locked;
}

void SecretStore::write(const std::string& key, const std::string& value) const {
  GError* error = nullptr;
  const std::string label = _collection + ": " + key;
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                             _cancellable, &error, "collection", _collection.c_str(), "key",
                             key.c_str(), nullptr);
  throwOnError(error, "cannot write to the secret service");
}

bool SecretStore::remove(const std::string& key) const {
  GError* error = nullptr;
  const gboolean removed =
      secret_password_clear_sync(schema(), _cancellable, &error, "collection", _collection.c_str(),
                                 "key", key.c_str(), nullptr);
  throwOnError(error, "cannot delete from the secret service");
  return removed != FALSE;
}

void SecretStore::removeAll() const {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), _cancellable, &error, "collection", _collection.c_str(),
                             nullptr);
  throwOnError(error, "cannot delete from the secret service");
}

}  // namespace quorvane
