#pragma once

#include <QWidget>

namespace quorvel {

// The application's own busy indicator: a 24 x 24 ring that turns while it is shown.
class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressRing(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int _angle = 0;
  int _timer = 0;
};

}  // namespace quorvel
