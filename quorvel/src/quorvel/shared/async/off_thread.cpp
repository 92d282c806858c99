#include "quorvel/shared/async/off_thread.h"

#include <QLoggingCategory>

#include "vyrd_store/store/store.h"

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

bool endedByClosing(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const vyrd_store::EndedByClosing&) {
    return true;
  } catch (...) {
    return false;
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
  if (endedByClosing(error)) return;
  qCWarning(lcOffThread) << "background work failed:" << describe(error).c_str();
}

}  // namespace quorvel::detail
