/*
 * Turns exceptions from the store and the service SDKs into failures, user messages and log lines.
 * The functions rethrow the stored exception and pick the words by its type, so handlers run from
 * specific to general. reasonOf supplies the short cause that the synchronisation and new-project
 * messages wrap in a full sentence, while store errors are told in their own words or left to the
 * lists. attempt is the way in: it catches what an awaited step throws, so that the holder can
 * pass it on to these functions.
 */
#include "quorvel/drive_history/state/drive_history_errors.h"

#include <QLoggingCategory>
#include <QString>
#include <string_view>

#include "quorvel/drive_history/providers/service_refusals.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/shared/display_text.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcDriveHistory, "quorvel.drive_history")
}

// Only the store's own error becomes a storage failure, and DriveHistoryCubit relies on that kind
// to decide whether to fill storeError. Its handler stands first so that the general one cannot
// take the error and turn it into an unexpected failure.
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
  // DriveHistoryCubit returns this after an awaited synchronisation has left deletedElsewhere set
  // on the edited record.
  return Failure{FailureKind::notFound,
                 "the project was deleted on another computer, so your changes were not saved. "
                 "To keep them, save the design as a new project."};
}

namespace {

// A secure connection that failed: only a failure that names the certificate or key is told as
// a refused certificate; a connection reset or closed during the handshake is a lost connection.
std::string securedConnectionFailure(const std::string& text) {
  const QString lower = QString::fromStdString(text).toLower();
  // Signs of a lost connection are tested before the certificate words: a text such as "connection
  // reset while reading certificate" names both and must be told as a lost connection.
  if (lower.contains("reset") || lower.contains("unexpected eof") ||
      lower.contains("ssl_error_syscall") || lower.contains("connection was closed")) {
    return "the connection to the service was lost while it was being secured";
  }
  if (lower.contains("certificate") || lower.contains("cert") || lower.contains("key")) {
    return "the service's certificate was not accepted";
  }
  return "a secure connection to the service could not be made";
}

// The failure's own text, on one line and of a bounded length.
std::string reasonOf(const std::exception_ptr& error) {
  // Handlers with fixed words return at once; the others fill text, which is tidied after the try.
  // An exception of an unknown type leaves it empty and ends as "unknown failure".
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
    if (e.kind() == Kind::tls) return securedConnectionFailure(e.what());
    // Transport kinds without fixed words of their own keep the error's text.
    text = e.what();
  } catch (const zelq::MalformedAnswerError& e) {
    // A listing the reader could not follow names its broken part for the log; the user reads
    // what it means.
    if (std::string_view(e.what()).rfind("DriveHistoryListResponse:", 0) == 0) {
      // rfind starting at position 0 can only match at the very start, so a text that mentions the
      // prefix further in is shown as it is.
      return "the service's list of projects could not be read";
    }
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
  // simplified() turns line breaks and runs of whitespace into single spaces, so a text of
  // whitespace alone counts as empty here.
  const QString line = QString::fromStdString(text).simplified();
  if (line.isEmpty()) return "unknown failure";
  return boundedDisplayText(line, 200).toStdString();
}

}  // namespace

std::string syncFailureMessage(const std::exception_ptr& error) {
  // An empty answer means there is nothing to add: DriveHistoryCubit stores it as its _syncError,
  // where empty stands for no failure.
  try {
    std::rethrow_exception(error);
  } catch (const DriveHistoryStoreError& e) {
    // A disk fault met while the synchronisation stored what it brought: the lists still read,
    // but hold only what was stored before it. Said in the store's own words, as an open's.
    if (e.kind() != DriveHistoryStoreError::Kind::storage) return {};
    // The lists still open: what the disk does, that they hold what could be stored, and when
    // the rest comes.
    using Fault = DriveHistoryStoreError::DiskFault;
    // The middle of a sentence whose start and end depend on the fault, hence the leading and
    // trailing space. A full disk reads "There is no room left in Documents, so not every project
    // ... are added once there is room again."
    const char* notAll =
        " so not every project from the drive-history service could be stored on this computer. "
        "The list shows the projects that could be stored; the others are added ";
    switch (e.diskFault()) {
      case Fault::noRoom:
        return std::string("There is no room left in Documents,") + notAll +
               "once there is room again.";
      case Fault::readOnly:
        return std::string("Documents cannot be written,") + notAll +
               "once Documents can be written again.";
      case Fault::busy:
        return std::string("Another program holds the file of your saved projects,") + notAll +
               "once that program lets it go.";
      case Fault::none:
        break;
    }
    // Reached for a storage error without a known disk fault: the general sentence comes first and
    // the store's own text gives the cause.
    return std::string(
               "Not every project from the drive-history service could be stored on this "
               "computer, so the list is incomplete. ") +
           e.what();
  } catch (...) {
  }
  // Whatever is not a store error ends here, and reasonOf rethrows the same exception to find its
  // words. An unreachable service gives "... drive-history service (the service could not be
  // reached). The projects on this computer ...".
  return "Your projects could not be synchronised with the drive-history service (" +
         reasonOf(error) +
         "). The projects on this computer are shown, and changes made here are kept until a "
         "synchronisation succeeds.";
}

// The outcomes that kept the project somewhere are answered first, from the kind alone. Only what
// remains is told as not saved, and only there is outcome.error read.
std::string newProjectFailureMessage(const SaveOutcome& outcome) {
  if (outcome.kind == SaveOutcome::Kind::thisComputerOnly) {
    return "The drive-history service did not confirm it. It is kept on this computer and goes "
           "online with the next synchronisation.";
  }
  if (outcome.kind == SaveOutcome::Kind::lostSession) {
    return "Your session ended before the project reached the drive-history service. It is kept "
           "on this computer with your account's projects and goes online after you sign in "
           "again.";
  }
  if (outcome.kind == SaveOutcome::Kind::accountChanged) {
    // The account changed in both cases; serviceHasIt decides whether the project is already
    // online or still has to be sent with that account's next synchronisation.
    return outcome.serviceHasIt
               ? "The project is stored in the online drive history of the account that saved "
                 "it and with that account's projects on this computer, but that account was "
                 "signed out before the save ended."
               : "The account that saved the project was signed out before the save ended: the "
                 "project is kept with that account's projects on this computer and goes online "
                 "with that account's next synchronisation.";
  }
  // Checked before the rethrow below, because rethrowing a null exception_ptr is undefined
  // behaviour.
  if (!outcome.error) return "The project cannot be saved: there is no record.";
  try {
    std::rethrow_exception(outcome.error);
  } catch (const DriveHistoryStoreError& e) {
    // A store error is handled before the service's refusals, since it means the save ended
    // locally and nothing went out.
    return std::string(
               "The project was not saved, and nothing was sent to the drive-history "
               "service: ") +
           e.what();
  } catch (...) {
  }
  // The service refused the content itself. Both SDKs have their own InvalidRequestException,
  // whose message names the reason; a refusal of another type gets the general sentence.
  if (serviceRefusalOf(outcome.error) == ServiceRefusal::body) {
    std::string said;
    try {
      std::rethrow_exception(outcome.error);
    } catch (const zelq::InvalidRequestException& e) {
      said = "The project cannot be saved: " + e.message + ".";
    } catch (const vyrd::InvalidRequestException& e) {
      said = "The project cannot be saved: " + e.message + ".";
    } catch (...) {
      said = "The project cannot be saved: the service refused the project as invalid.";
    }
    // The refusal concerns the version that was sent, so edits made after it are mentioned
    // separately as still waiting.
    if (outcome.newerEditKept) {
      said +=
          " The changes made to it since are kept on this computer and are sent with the next "
          "synchronisation.";
    }
    return said;
  }
  return "The project was not saved: " + reasonOf(outcome.error) + ".";
}

std::string newProjectNotice(const SaveOutcome& outcome, const std::string& name) {
  // The name is brought onto one line and limited to 80 before it is quoted, so that a long name
  // does not crowd out the message after it.
  const QString shown = boundedDisplayText(QString::fromStdString(name).simplified(), 80);
  return "Project \"" + shown.toStdString() + "\": " + newProjectFailureMessage(outcome);
}

bool isLostSession(const std::exception_ptr& error) {
  // Uses the same classifier as the refused-project case above. DriveHistoryCubit asks this before
  // building a synchronisation message, so a lost session leads to sign-out and not to an error
  // text.
  return serviceRefusalOf(error) == ServiceRefusal::lostSession;
}

std::string historyLoadFailureMessage(const std::string& lead, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // The text is appended unshortened, unlike in reasonOf, with only a space between, so lead has
    // to read as a finished phrase.
    return lead + " " + e.what();
  } catch (...) {
    return lead;
  }
}

void logHistoryFailure(const char* prefix, const std::exception_ptr& error) {
  // A step that ended because its owner was closing is not worth a warning.
  if (endedByClosing(error)) return;
  // Without noquote, QDebug would put the QString in quotes and escape its special characters.
  qCWarning(lcDriveHistory).noquote()
      << QString::fromUtf8(prefix) + QString::fromStdString(detail::describe(error));
}

QCoro::Task<Attempt<void>> attempt(QCoro::Task<> task) {
  Attempt<void> outcome;
  try {
    // The task is taken by value, so this coroutine's frame keeps it alive until it has finished.
    co_await std::move(task);
  } catch (const ContextDestroyed&) {
    // This handler must precede the general one: stored as an ordinary failure, it would let the
    // caller go on and use members of a holder that no longer exists.
    throw;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

}  // namespace quorvel
