#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quorvel {

// Counts the pieces of work that want the busy overlay up. The overlay is shown on the step
// from 0 to 1 and hidden whenever the count is (or stays) 0. Requests made before a host is
// attached only change the count. The application state owns the one the window's overlay
// follows. UI thread only.
class LoaderManager {
 public:
  // Shows (true) or hides (false) the overlay of the host.
  using Display = std::function<void(bool shown)>;

  LoaderManager() = default;
  LoaderManager(const LoaderManager&) = delete;
  LoaderManager& operator=(const LoaderManager&) = delete;

  void show();
  void hide();
  qint64 activeCount() const { return _activeCount; }

  // The busy-overlay host; `display` is dropped with `context`.
  void setContext(QObject* context, Display display);
  bool hasContext() const { return !_context.isNull() && _display; }

 private:
  qint64 _activeCount = 0;
  QPointer<QObject> _context;
  Display _display;
};

// Runs `operation` (a callable returning a QCoro::Task) between `show` and `hide`; completes
// with its value or rethrows its error, taking the overlay down on every path.
template <typename Operation>
auto withLoader(Operation operation, LoaderManager& manager) -> decltype(operation()) {
  struct HideOnExit {
    LoaderManager& manager;
    ~HideOnExit() { manager.hide(); }
  };
  manager.show();
  HideOnExit guard{manager};
  using Result = typename std::decay_t<decltype(operation())>::value_type;
  if constexpr (std::is_void_v<Result>) {
    co_await operation();
  } else {
    co_return co_await operation();
  }
}

}  // namespace quorvel
