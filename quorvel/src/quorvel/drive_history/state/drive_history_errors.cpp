#include "quorvel/drive_history/state/drive_history_errors.h"

#include <QLoggingCategory>
#include <QString>

#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcDriveHistory, "quorvel.drive_history")
}

Failure historyFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DriveHistoryStoreError& e) {
    return Failure{FailureKind::storage, e.what()};
  } catch (const std::exception& e) {
    return Failure{FailureKind::unexpected, e.what()};
  } catch (...) {
    return Failure{FailureKind::unexpected, "unknown failure"};
  }
}

Failure deletedElsewhereFailure() {
  return Failure{FailureKind::notFound,
                 "the project was deleted on another computer, so your changes were not saved. "
                 "To keep them, save the design as a new project."};
}

bool isLostSession(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const zelq::HttpRequestError& e) {
    return e.statusCode == 401;
  } catch (const vyrd::HttpRequestError& e) {
    return e.statusCode == 401;
  } catch (const zelq::UnauthorizedException&) {
    return true;
  } catch (const vyrd::UnauthorizedException&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::string historyLoadFailureMessage(const std::string& lead, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return lead + " " + e.what();
  } catch (...) {
    return lead;
  }
}

void logHistoryFailure(const char* prefix, const std::exception_ptr& error) {
  qCWarning(lcDriveHistory).noquote()
      << QString::fromUtf8(prefix) + QString::fromStdString(detail::describe(error));
}

QCoro::Task<Attempt<void>> attempt(QCoro::Task<> task) {
  Attempt<void> outcome;
  try {
    co_await std::move(task);
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

}  // namespace quorvel
