// An icon button (close, menu, information, show password) that the keyboard works as the
// application's other buttons: a Tab stop with the ring of keyboard focus (focus_ring.h), and
// Enter pressing it as Space does.
#pragma once

#include <QToolButton>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

class KeyboardToolButton : public QToolButton {
 public:
  explicit KeyboardToolButton(QWidget* parent = nullptr);

  bool showsFocusRing() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<KeyboardFocusMark> _mark;
};

}  // namespace quorvel
