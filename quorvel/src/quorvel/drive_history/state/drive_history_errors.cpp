#include "quorvel/drive_history/state/drive_history_errors.h"

#include <QLoggingCategory>
#include <QString>

#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/shared/display_text.h"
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

namespace {

// The failure's own text, on one line and of a bounded length.
std::string reasonOf(const std::exception_ptr& error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const zelq::HttpRequestError& e) {
    return "the service answered with status " + std::to_string(e.statusCode);
  } catch (const vyrd::HttpRequestError& e) {
    return "the service answered with status " + std::to_string(e.statusCode);
  } catch (const vyrd::HttpTransportError& e) {
    using Kind = vyrd::HttpTransportError::Kind;
    if (e.kind() == Kind::connection) return "the service could not be reached";
    if (e.kind() == Kind::timeout) return "the service did not answer in time";
    if (e.kind() == Kind::tls) return "the service's certificate was not accepted";
    text = e.what();
  } catch (const zelq::BaseException& e) {
    text = e.message();
  } catch (const vyrd::BaseException& e) {
    text = e.message();
  } catch (const zelq::InvalidRequestException& e) {
    text = e.message;
  } catch (const vyrd::InvalidRequestException& e) {
    text = e.message;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  const QString line = QString::fromStdString(text).simplified();
  if (line.isEmpty()) return "unknown failure";
  return boundedDisplayText(line, 200).toStdString();
}

}  // namespace

std::string syncFailureMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DriveHistoryStoreError&) {
    return {};
  } catch (...) {
  }
  return "Your projects could not be synchronised with the drive-history service (" +
         reasonOf(error) +
         "). The projects on this computer are shown, and changes made here are kept until a "
         "synchronisation succeeds.";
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
