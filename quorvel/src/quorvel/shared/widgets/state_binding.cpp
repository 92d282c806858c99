#include "quorvel/shared/widgets/state_binding.h"

#include <stdexcept>

#include <QThread>

namespace quorvel::detail {

void checkSameThread(const QObject* holder, const QWidget* widget) {
  if (widget == nullptr || holder->thread() != widget->thread()) {
    throw std::logic_error("a screen binds only to a state holder of its own (UI) thread");
  }
}

}  // namespace quorvel::detail
