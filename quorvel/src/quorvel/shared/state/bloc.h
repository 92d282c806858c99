// An event-driven state holder: events are queued and handled one after another, in the order
// they were added; a handler may await (it is a coroutine), and the next event waits for it.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

namespace detail {

template <typename T>
struct IsVariant : std::false_type {};
template <typename... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <typename E, typename Event>
constexpr std::size_t handlerSlot() {
  if constexpr (IsVariant<Event>::value) {
    return []<typename... Ts>(std::variant<Ts...>*) {
      std::size_t index = 0;
      const bool found = ((std::is_same_v<E, Ts> ? true : (++index, false)) || ...);
      return found ? index : sizeof...(Ts);
    }(static_cast<Event*>(nullptr));
  } else {
    return std::is_same_v<E, Event> ? 0 : 1;
  }
}

template <typename Event>
constexpr std::size_t handlerSlots() {
  if constexpr (IsVariant<Event>::value) {
    return std::variant_size_v<Event>;
  } else {
    return 1;
  }
}

void logUnhandledEvent(const char* typeName);
void logHandlerError(const std::exception_ptr& error);

}  // namespace detail

// `Event` is one event type or a std::variant of the event types. Handlers are registered in
// the subclass's constructor with on<E>(handler), where the handler takes `const E&` and
// returns void or QCoro::Task<>. A coroutine handler that belongs to the holder should call a
// member coroutine (`[this](const E& e) { return onE(e); }`) and await its work through
// offThread/guarded with `this` as context, so that it stops when the holder dies. Inside a
// co_await expression write no lambda or aggregate temporary (see offThread: GCC 12 destroys
// those twice); name them first.
template <typename Event, typename State, typename Policy = ValueEquality>
class Bloc : public StateHolder<State, Policy> {
 public:
  using EventType = Event;

  explicit Bloc(State initial, QObject* parent = nullptr)
      : StateHolder<State, Policy>(std::move(initial), parent),
        _handlers(detail::handlerSlots<Event>()) {}

  // Queues the event; handling starts at once when the holder is idle. May be called from any
  // thread: the event then joins the queue on the holder's thread.
  void add(Event event) {
    if (QThread::currentThread() != this->thread()) {
      QMetaObject::invokeMethod(
          this, [this, event = std::move(event)]() mutable { add(std::move(event)); },
          Qt::QueuedConnection);
      return;
    }
    _queue.push_back(std::move(event));
    if (_draining) return;
    _draining = true;
    drain();
  }

  // True while an event is being handled or waits in the queue.
  bool isBusy() const { return _draining; }

 protected:
  template <typename E, typename Handler>
  void on(Handler handler) {
    constexpr std::size_t slot = detail::handlerSlot<E, Event>();
    static_assert(slot < detail::handlerSlots<Event>(), "not one of the holder's event types");
    using Returned = std::invoke_result_t<Handler&, const E&>;
    if constexpr (std::is_same_v<Returned, QCoro::Task<void>>) {
      _handlers[slot].async = [handler = std::move(handler)](const Event& event) {
        return handler(eventAs<E>(event));
      };
    } else {
      static_assert(std::is_void_v<Returned>, "a handler returns void or QCoro::Task<>");
      _handlers[slot].sync = [handler = std::move(handler)](const Event& event) {
        handler(eventAs<E>(event));
      };
    }
  }

 private:
  struct Handler {
    std::function<void(const Event&)> sync;
    std::function<QCoro::Task<>(const Event&)> async;
  };

  template <typename E>
  static const E& eventAs(const Event& event) {
    if constexpr (detail::IsVariant<Event>::value) {
      return std::get<E>(event);
    } else {
      return event;
    }
  }

  static std::size_t slotOf(const Event& event) {
    if constexpr (detail::IsVariant<Event>::value) {
      return event.index();
    } else {
      return 0;
    }
  }

  // Handles queued events until none is left. Never touches the holder once it died: a
  // guarded await throws ContextDestroyed, which ends the loop right here.
  QCoro::Task<> drain() {
    QPointer<QObject> self(this);
    while (!_queue.empty()) {
      const Event event = std::move(_queue.front());
      _queue.pop_front();
      const Handler& handler = _handlers[slotOf(event)];
      try {
        if (handler.async) {
          co_await handler.async(event);
        } else if (handler.sync) {
          handler.sync(event);
        } else {
          detail::logUnhandledEvent(typeid(Event).name());
        }
      } catch (const ContextDestroyed&) {
        co_return;
      } catch (...) {
        detail::logHandlerError(std::current_exception());
      }
      if (!self) co_return;
    }
    _draining = false;
  }

  std::vector<Handler> _handlers;
  std::deque<Event> _queue;
  bool _draining = false;
};

}  // namespace quorvel
