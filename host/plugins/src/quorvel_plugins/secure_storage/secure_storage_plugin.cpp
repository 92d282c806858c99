#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"

#include <functional>
#include <utility>

#include <QThread>

#include "quorvel_plugins/secure_storage/secret_store.h"
#include "vantro/method_channel.h"

namespace quorvane {

namespace {

// The outcome of one call, taken from the worker thread back to the UI thread.
struct Outcome {
  bool ok = true;
  nlohmann::json value;
  std::string error;
};

// A text argument; a text holding NUL counts as missing, because the keyring cuts texts at the
// first NUL: different keys would share one entry and a value would lose its tail.
std::optional<std::string> textArgument(const nlohmann::json& arguments, const char* name) {
  if (!arguments.is_object()) return std::nullopt;
  auto found = arguments.find(name);
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  std::string text = found->get<std::string>();
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

class SecureStoragePlugin : public vantro::Plugin {
 public:
  SecureStoragePlugin(vantro::PluginRegistrar& registrar, const std::string& collection)
      : _store(collection),
        _ui(std::make_unique<QObject>()),
        _worker(std::make_unique<QObject>()),
        _channel(registrar.messenger(), kSecureStorageChannel) {
    _thread.setObjectName("secure_storage");
    _worker->moveToThread(&_thread);
    _thread.start();
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          handle(call, std::move(result));
        });
  }

  ~SecureStoragePlugin() override {
    _channel.setMethodCallHandler({});
    // The call in progress ends now, even one waiting for the user to answer the keyring's
    // unlock prompt (the window must close at once); calls still queued are dropped with the
    // worker.
    _store.cancel();
    _thread.quit();
    _thread.wait();
    _worker.reset();
    _ui.reset();
  }

 private:
  void handle(const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
    const std::optional<std::string> key = textArgument(call.arguments, "key");
    if (call.method == "deleteAll") {
      run(std::move(result), [](const SecretStore& store) {
        store.removeAll();
        return nlohmann::json();
      });
      return;
    }
    if (call.method != "read" && call.method != "write" && call.method != "delete") {
      result->notImplemented();
      return;
    }
    if (!key) {
      result->error("bad_arguments", "key must be a text without NUL characters");
      return;
    }
    if (call.method == "read") {
      run(std::move(result), [key = *key](const SecretStore& store) {
        std::optional<std::string> value = store.read(key);
        return value ? nlohmann::json(*value) : nlohmann::json();
      });
    } else if (call.method == "delete") {
      run(std::move(result), [key = *key](const SecretStore& store) {
        store.remove(key);
        return nlohmann::json();
      });
    } else {
      const std::optional<std::string> value = textArgument(call.arguments, "value");
      if (!value) {
        result->error("bad_arguments", "value must be a text without NUL characters");
        return;
      }
      run(std::move(result), [key = *key, value = *value](const SecretStore& store) {
        store.write(key, value);
        return nlohmann::json();
      });
    }
  }

  // Runs `work` on the worker thread and answers on the UI thread. The result only ever
  // lives on the UI thread: the worker hands it on without keeping a reference.
  void run(std::shared_ptr<vantro::MethodResult> result,
           std::function<nlohmann::json(const SecretStore&)> work) {
    QObject* ui = _ui.get();
    const SecretStore* store = &_store;
    auto pending = std::make_shared<std::shared_ptr<vantro::MethodResult>>(std::move(result));
    QMetaObject::invokeMethod(
        _worker.get(),
        [ui, store, work = std::move(work), pending]() {
          Outcome outcome;
          try {
            outcome.value = work(*store);
          } catch (const SecretStoreError& error) {
            outcome.ok = false;
            outcome.error = error.what();
          }
          QMetaObject::invokeMethod(
              ui,
              [outcome, pending]() {
                std::shared_ptr<vantro::MethodResult> answer = std::move(*pending);
                if (!answer) return;
                if (outcome.ok) {
                  answer->success(outcome.value);
                } else {
                  answer->error("secure_storage_error", outcome.error);
                }
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  }

  SecretStore _store;
  QThread _thread;
  std::unique_ptr<QObject> _ui;
  std::unique_ptr<QObject> _worker;
  vantro::MethodChannel _channel;
};

}  // namespace

std::unique_ptr<vantro::Plugin> makeSecureStoragePlugin(vantro::PluginRegistrar& registrar,
                                                        const std::string& collection) {
  return std::make_unique<SecureStoragePlugin>(registrar, collection);
}

void registerSecureStoragePlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(makeSecureStoragePlugin(*registrar, kSecureStorageCollection));
}

}  // namespace quorvane
