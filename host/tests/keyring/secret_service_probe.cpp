#include "keyring/secret_service_probe.h"

#include <libsecret/secret.h>

#include <atomic>

namespace quorvane::testing {

namespace {

std::atomic<int> criticals{0};

void countAndPass(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  ++criticals;
  g_log_default_handler(domain, level, message, data);
}

}  // namespace

std::string searchWithoutPrompt() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service != nullptr) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("probe"), const_cast<char*>("probe"));
    GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL,
                                              nullptr, &error);
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
  }
  if (error == nullptr) return {};
  std::string message = error->message ? error->message : "unknown error";
  g_error_free(error);
  return message;
}

void countLibraryCriticals() {
  static const bool installed = [] {
    for (const char* domain : {"GLib", "GLib-GIO", "GLib-GObject", "libsecret"}) {
      g_log_set_handler(domain,
                        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL |
                                                    G_LOG_FLAG_RECURSION),
                        countAndPass, nullptr);
    }
    return true;
  }();
  (void)installed;
}

int libraryCriticals() {
  return criticals;
}

}  // namespace quorvane::testing
