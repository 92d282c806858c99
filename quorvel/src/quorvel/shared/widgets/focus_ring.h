// The ring a control shows while the keyboard has brought the focus to it, so that a user who
// tabs through a form sees where Enter or Space will act. Focus given by a click or by a dialog
// opening shows no ring, as on the platforms' own controls, until a key is pressed there.
#pragma once

#include <Qt>

#include "quorvel/shared/widgets/widget_filter.h"

class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

namespace quorvel {

// Tab, Backtab and shortcuts bring the focus from the keyboard.
bool isKeyboardFocusReason(Qt::FocusReason reason);

// Return or Enter (the keypad's too) pressed alone, not held: what works a focused control as
// Space does.
bool isPlainEnter(const QKeyEvent* event);

// The ring is a light line along its outside and a dark one inside it, so that it shows on light
// and dark backgrounds alike. Draws the ring inside `widget`'s rectangle, rounded by `radius`.
void paintFocusRing(QWidget* widget, double radius);
// Draws the ring along `ring` (the middle of its line), rounded by `radius`.
void paintFocusRing(QPainter& painter, const QRectF& ring, double radius);

// Follows, for the widget it is made for, whether the ring shows: from a focus the keyboard
// brought, or a key pressed while focused, until the focus leaves. The widget is repainted when
// that changes; it draws the ring itself. The widget's class keeps it in a member
// (widget_filter.h).
// The window losing and regaining activation (a dialog, a popup, another application) keeps what
// the focus was: a control reached by the keyboard shows its ring again when the user comes back.
class KeyboardFocusMark : public WidgetFilter {
 public:
  explicit KeyboardFocusMark(QWidget* widget);
  bool shown() const;

 protected:
  bool widgetEvent(QEvent* event) override;

 private:
  void set(bool keyboard);

  bool _keyboard = false;
};

}  // namespace quorvel
