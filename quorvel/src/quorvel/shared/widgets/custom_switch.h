#pragma once

#include <functional>

#include <QAbstractButton>
#include <QVariantAnimation>

namespace quorvel {

// A 24 x 18 on/off switch. A tap flips it, redraws it and then reports the new position; the
// track and knob move over 350 ms. It starts at `value` and does not follow it afterwards.
class CustomSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CustomSwitch(bool value = false, QWidget* parent = nullptr);

  void setOnChanged(std::function<void(bool)> onChanged);
  bool value() const { return isChecked(); }

  QSize sizeHint() const override { return {24, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override;

 private:
  std::function<void(bool)> _onChanged;
  QVariantAnimation _motion;  // 0 = off, 1 = on
};

}  // namespace quorvel
