// The resend countdown of the code dialogs: "You can resend a new Code in <n> seconds", driven
// by a 30-second countdown that reports when it ran out.
#pragma once

#include <QLabel>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvel {

// Whole seconds from `seconds` down to 0, one step a second once started.
class CodeCountdown : public QObject {
  Q_OBJECT

 public:
  explicit CodeCountdown(int seconds = 30, QObject* parent = nullptr);

  // Back to the start and running.
  void restart();
  void stop() { _timer.stop(); }
  bool isRunning() const { return _timer.isActive(); }
  int value() const { return _value; }
  // Runs once each time the countdown reaches 0.
  void setOnCompleted(std::function<void()> onCompleted) { _onCompleted = std::move(onCompleted); }

 signals:
  void valueChanged(int value);

 private:
  void tick();

  int _start;
  int _value;
  QTimer _timer;
  std::function<void()> _onCompleted;
};

class ResendCodeCountDown : public QWidget {
  Q_OBJECT

 public:
  ResendCodeCountDown(CodeCountdown& countdown, QWidget* parent = nullptr);
  QString text() const;

 private:
  void show(int value);

  QLabel* _label;
};

}  // namespace quorvel
