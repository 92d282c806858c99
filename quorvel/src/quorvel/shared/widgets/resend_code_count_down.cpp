#include "quorvel/shared/widgets/resend_code_count_down.h"

#include <QHBoxLayout>

namespace quorvel {

CodeCountdown::CodeCountdown(int seconds, QObject* parent)
    : QObject(parent), _start(seconds), _value(seconds) {
  _timer.setInterval(1000);
  connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
}

void CodeCountdown::restart() {
  _value = _start;
  emit valueChanged(_value);
  _timer.start();
}

void CodeCountdown::tick() {
  _value = std::max(0, _value - 1);
  emit valueChanged(_value);
  if (_value == 0) {
    _timer.stop();
    if (_onCompleted) _onCompleted();
  }
}

ResendCodeCountDown::ResendCodeCountDown(CodeCountdown& countdown, QWidget* parent)
    : QWidget(parent) {
  setObjectName("count_down_widget");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  _label = new QLabel(this);
  _label->setObjectName("resend_counter_text");
  _label->setTextFormat(Qt::RichText);
  _label->setStyleSheet("color: black; background: transparent;");
  _label->setAlignment(Qt::AlignCenter);
  row->addWidget(_label);
  show(countdown.value());
  connect(&countdown, &CodeCountdown::valueChanged, this, [this](int value) { show(value); });
}

QString ResendCodeCountDown::text() const {
  return _label->text().remove("<u>").remove("</u>");
}

void ResendCodeCountDown::show(int value) {
  _label->setText(QString("You can resend a new Code in <u>%1</u> seconds").arg(value));
}

}  // namespace quorvel
