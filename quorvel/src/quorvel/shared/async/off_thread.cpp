#include "quorvel/shared/async/off_thread.h"

#include <QLoggingCategory>

namespace quorvel {

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::size_t pendingResumptions() {
  return detail::pendingResumptionCount.load(std::memory_order_relaxed);
}

}  // namespace quorvel

namespace quorvel::detail {

namespace {
Q_LOGGING_CATEGORY(lcOffThread, "quorvel.shared.offthread")
}

void logDroppedError(const std::exception_ptr& error) {
  qCWarning(lcOffThread) << "background work failed:" << describe(error).c_str();
}

}  // namespace quorvel::detail
