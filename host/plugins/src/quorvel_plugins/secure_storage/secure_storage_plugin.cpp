#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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

// What the worker thread's jobs share with the plugin. It outlives the plugin when a call does
// not end: the plugin never waits for the worker.
struct WorkerSide {
  std::shared_ptr<SecretBackend> store;
  std::mutex mutex;
  // Where outcomes go, on the UI thread; null once the plugin has gone.
  QObject* ui = nullptr;
};

class SecureStoragePlugin : public vantro::Plugin {
 public:
  SecureStoragePlugin(vantro::PluginRegistrar& registrar, std::shared_ptr<SecretBackend> store)
      : _side(std::make_shared<WorkerSide>()),
        _thread(new QThread),
        _worker(new QObject),
        _channel(registrar.messenger(), kSecureStorageChannel) {
    _side->store = std::move(store);
    _side->ui = &_ui;
    _thread->setObjectName("secure_storage");
    _worker->moveToThread(_thread);
    // Both go once the thread has ended, whenever that is.
    QObject::connect(_thread, &QThread::finished, _worker, &QObject::deleteLater);
    QObject::connect(_thread, &QThread::finished, _thread, &QObject::deleteLater);
    _thread->start();
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          handle(call, std::move(result));
        });
  }

  ~SecureStoragePlugin() override {
    _channel.setMethodCallHandler({});
    {
      std::lock_guard lock(_side->mutex);
      _side->ui = nullptr;
    }
    // Later calls fail at once. The call in progress, which may wait for the user to answer the
    // keyring's unlock prompt, is neither cancelled (that would make the keyring daemon abort)
    // nor waited for (the window closes at once): its answer goes nowhere.
    _side->store->close();
    _thread->quit();
    // Every call still open is answered here, on the UI thread.
    for (auto& [id, result] : std::exchange(_open, {})) {
      result->error("secure_storage_error", "the secure store has closed");
    }
  }

 private:
  void handle(const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
    const std::optional<std::string> key = textArgument(call.arguments, "key");
    if (call.method == "deleteAll") {
      run(std::move(result), [](const SecretBackend& store) {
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
      run(std::move(result), [key = *key](const SecretBackend& store) {
        std::optional<std::string> value = store.read(key);
        return value ? nlohmann::json(*value) : nlohmann::json();
      });
    } else if (call.method == "delete") {
      run(std::move(result), [key = *key](const SecretBackend& store) {
        store.remove(key);
        return nlohmann::json();
      });
    } else {
      const std::optional<std::string> value = textArgument(call.arguments, "value");
      if (!value) {
        result->error("bad_arguments", "value must be a text without NUL characters");
        return;
      }
      run(std::move(result), [key = *key, value = *value](const SecretBackend& store) {
        store.write(key, value);
        return nlohmann::json();
      });
    }
  }

  // Runs `work` on the worker thread and answers on the UI thread. The result never leaves the
  // UI thread (dropping one answers it): the worker only carries its number.
  void run(std::shared_ptr<vantro::MethodResult> result,
           std::function<nlohmann::json(const SecretBackend&)> work) {
    const std::uint64_t id = ++_lastId;
    _open.emplace(id, std::move(result));
    QMetaObject::invokeMethod(
        _worker,
        [this, side = _side, id, work = std::move(work)]() {
          Outcome outcome;
          try {
            outcome.value = work(*side->store);
          } catch (const SecretStoreError& error) {
            outcome.ok = false;
            outcome.error = error.what();
          }
          std::lock_guard lock(side->mutex);
          if (side->ui == nullptr) return;
          // Delivered only while the plugin, which owns the receiver, is there.
          QMetaObject::invokeMethod(
              side->ui, [this, id, outcome]() { answer(id, outcome); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  }

  void answer(std::uint64_t id, const Outcome& outcome) {
    auto found = _open.find(id);
    if (found == _open.end()) return;
    std::shared_ptr<vantro::MethodResult> result = std::move(found->second);
    _open.erase(found);
    if (outcome.ok) {
      result->success(outcome.value);
    } else {
      result->error("secure_storage_error", outcome.error);
    }
  }

  std::shared_ptr<WorkerSide> _side;
  QThread* _thread;
  QObject* _worker;
  QObject _ui;
  vantro::MethodChannel _channel;
  std::uint64_t _lastId = 0;
  std::map<std::uint64_t, std::shared_ptr<vantro::MethodResult>> _open;
};

}  // namespace

std::unique_ptr<vantro::Plugin> makeSecureStoragePlugin(vantro::PluginRegistrar& registrar,
                                                        std::shared_ptr<SecretBackend> store) {
  return std::make_unique<SecureStoragePlugin>(registrar, std::move(store));
}

std::unique_ptr<vantro::Plugin> makeSecureStoragePlugin(vantro::PluginRegistrar& registrar,
                                                        const std::string& collection) {
  return makeSecureStoragePlugin(registrar, std::make_shared<SecretStore>(collection));
}

void registerSecureStoragePlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(makeSecureStoragePlugin(*registrar, kSecureStorageCollection));
}

}  // namespace quorvane
