// Ties screens to state holders: listeners react to new states, builders rebuild the widget
// from the current state. Both run on the UI thread (the holder publishes on its own thread,
// which must be the widget's) and end with the widget.
#pragma once

#include <functional>
#include <utility>

#include <QWidget>

#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

namespace detail {
void checkSameThread(const QObject* holder, const QWidget* widget);
}

// Runs `listener` with every state published from now on, while `widget` lives.
template <typename Holder>
Subscription listenState(Holder& holder, QWidget* widget,
                         std::function<void(const typename Holder::StateType&)> listener) {
  detail::checkSameThread(&holder, widget);
  return holder.listen(widget, std::move(listener));
}

// Builds `widget` from the current state now, and again from every published state while the
// widget lives.
template <typename Holder>
Subscription buildState(Holder& holder, QWidget* widget,
                        std::function<void(const typename Holder::StateType&)> build) {
  detail::checkSameThread(&holder, widget);
  build(holder.state());
  return holder.listen(widget, std::move(build));
}

// Both: for each published state the listener runs first, then the builder; the builder also
// runs now with the current state.
template <typename Holder>
Subscription consumeState(Holder& holder, QWidget* widget,
                          std::function<void(const typename Holder::StateType&)> listener,
                          std::function<void(const typename Holder::StateType&)> build) {
  detail::checkSameThread(&holder, widget);
  build(holder.state());
  return holder.listen(widget, [listener = std::move(listener),
                                build = std::move(build)](const typename Holder::StateType& state) {
    listener(state);
    build(state);
  });
}

}  // namespace quorvel
