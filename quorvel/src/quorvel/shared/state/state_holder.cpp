#include "quorvel/shared/state/state_holder.h"

#include <QLoggingCategory>

#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/state/bloc.h"

namespace quorvel::detail {

namespace {
Q_LOGGING_CATEGORY(lcState, "quorvel.shared.state")
}  // namespace

void logListenerError(const std::exception_ptr& error) {
  if (endedByClosing(error)) return;
  qCWarning(lcState) << "state listener failed:" << describe(error).c_str();
}

}  // namespace quorvel::detail

namespace quorvel::detail {

void logUnhandledEvent(const char* typeName) {
  qCWarning(lcState) << "event without a handler dropped:" << typeName;
}

void logHandlerError(const std::exception_ptr& error) {
  if (endedByClosing(error)) return;
  qCWarning(lcState) << "event handler failed:" << describe(error).c_str();
}

}  // namespace quorvel::detail
