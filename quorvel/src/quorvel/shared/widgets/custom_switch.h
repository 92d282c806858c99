#pragma once

#include <functional>

#include <QAbstractButton>
#include <QVariantAnimation>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

// A 24 x 18 on/off switch. A tap flips it, redraws it and then reports the new position; the
// track and knob move over 350 ms. It starts at `value` and does not follow it afterwards.
class CustomSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CustomSwitch(bool value = false, QWidget* parent = nullptr);

  void setOnChanged(std::function<void(bool)> onChanged);
  // Enter or Return on the focused switch runs `onSubmit` (the form's own action), as it does in
  // the form's fields; without it the key goes on to the parent.
  void setOnSubmit(std::function<void()> onSubmit);
  bool value() const { return isChecked(); }
  // The keyboard brought the focus here: the ring is drawn round the track.
  bool showsFocusRing() const;

  QSize sizeHint() const override { return {24, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void nextCheckState() override;

 private:
  std::function<void(bool)> _onChanged;
  std::function<void()> _onSubmit;
  QVariantAnimation _motion;  // 0 = off, 1 = on
  std::unique_ptr<KeyboardFocusMark> _mark;
};

}  // namespace quorvel
