// A part of a page that a rebuild replaces goes with the next turn of the event loop, not at
// once: the change that replaces it may come from an event Qt is still delivering to it or to
// one of its children (a hover, a click, a key), and delivery goes on after the handler returns.
#pragma once

#include <QWidget>

namespace quorvel {

// Hides `widget` now (its place is free for its successor, and it takes no further input) and
// deletes it later. Null does nothing.
inline void retireWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
}

}  // namespace quorvel
