// The base of every state holder: one current state, published to listeners on the holder's
// own thread (the UI thread), in the order the states were emitted.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace quorvel {

// Notification policies.
// States compared by value: a state equal to the current one is not published.
struct ValueEquality {
  template <typename S>
  static bool isNew(const S& current, const S& next, bool /*sameObject*/) {
    return !(current == next);
  }
};

// States compared by identity: every new state object is published, even when all its fields
// equal the current ones; publishing the held state object itself again is ignored.
struct Identity {
  template <typename S>
  static bool isNew(const S& /*current*/, const S& /*next*/, bool sameObject) {
    return !sameObject;
  }
};

namespace detail {
void logListenerError(const std::exception_ptr& error);
}

// A listener's registration. Dropping it keeps the listener (it ends with its context object);
// cancel() ends it early.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<bool> active) : _active(std::move(active)) {}
  void cancel() {
    if (_active) *_active = false;
  }
  bool isActive() const { return _active && *_active; }

 private:
  std::shared_ptr<bool> _active;
};

template <typename State, typename Policy = ValueEquality>
class StateHolder : public QObject {
 public:
  using StateType = State;

  explicit StateHolder(State initial, QObject* parent = nullptr)
      : QObject(parent), _state(std::move(initial)) {}

  const State& state() const { return _state; }

  // Calls `listener` with every state published from now on, on the holder's thread, for as
  // long as `context` lives (no context: until cancelled or the holder goes).
  Subscription listen(QObject* context, std::function<void(const State&)> listener) {
    auto active = std::make_shared<bool>(true);
    _listeners.push_back(Listener{context, context != nullptr, std::move(listener), active});
    return Subscription(active);
  }

 protected:
  // Publishes `next` unless the policy finds it is not new. May be called from any thread: the
  // state is then published on the holder's thread.
  void emitState(const State& next) {
    if (!onOwnThread()) {
      postToOwnThread(State(next));
      return;
    }
    publish(State(next), &next == &_state);
  }
  void emitState(State&& next) {
    if (!onOwnThread()) {
      postToOwnThread(std::move(next));
      return;
    }
    publish(std::move(next), false);
  }

  // The current state for in-place changes; publish a copy afterwards so listeners hear of it.
  State& mutableState() { return _state; }

 private:
  struct Listener {
    QPointer<QObject> context;
    bool bound = false;
    std::function<void(const State&)> callback;
    std::shared_ptr<bool> active;

    bool live() const { return *active && (!bound || !context.isNull()); }
  };

  bool onOwnThread() const { return QThread::currentThread() == thread(); }

  void postToOwnThread(State next) {
    QMetaObject::invokeMethod(
        this, [this, next = std::move(next)]() mutable { publish(std::move(next), false); },
        Qt::QueuedConnection);
  }

  void publish(State next, bool sameObject) {
    if (!Policy::isNew(_state, next, sameObject)) return;
    if (!sameObject) _state = std::move(next);
    _pending.push_back(_state);
    // A listener that emits again gets its state queued behind the one being delivered, so
    // every listener hears every state in emission order.
    if (_notifying) return;
    _notifying = true;
    QPointer<QObject> self(this);
    while (!_pending.empty()) {
      const State current = std::move(_pending.front());
      _pending.pop_front();
      const std::size_t count = _listeners.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (!_listeners[i].live()) continue;
        auto callback = _listeners[i].callback;
        try {
          callback(current);
        } catch (...) {
          detail::logListenerError(std::current_exception());
        }
        if (!self) return;  // a listener destroyed the holder
      }
    }
    _notifying = false;
    std::erase_if(_listeners, [](const Listener& l) { return !l.live(); });
  }

  State _state;
  std::vector<Listener> _listeners;
  std::deque<State> _pending;
  bool _notifying = false;
};

// A method-driven state holder: its public methods do the work (awaiting where needed) and
// emit the resulting states.
template <typename State, typename Policy = ValueEquality>
class Cubit : public StateHolder<State, Policy> {
 public:
  using StateHolder<State, Policy>::StateHolder;
};

}  // namespace quorvel
