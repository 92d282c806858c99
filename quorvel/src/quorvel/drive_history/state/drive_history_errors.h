// The one place where failures of the saved-project store, the drive-history service and the
// synchronisation become what the history holder shows, returns and logs. The store and the
// service propagate their failures as exceptions; the holder awaits its steps through `attempt`
// and hands what they ended with to this file, so that it writes no translation of its own.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/repos/project_save.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {

// The failure told to the user: a store failure keeps its message and is a storage failure
// (its message names what went wrong for the user and never carries the key); anything else is
// unexpected with its own text, or "unknown failure" when it has none.
Failure historyFailure(const std::exception_ptr& error);

// A synchronisation failure that means the session is gone (status 401 or an unauthorised
// error of either service SDK).
bool isLostSession(const std::exception_ptr& error);

// What the project lists say while synchronisations fail with `error`: that the projects could
// not be synchronised and why, and that those on this computer are shown and kept. A disk fault
// of the local store (full, read-only, held by another program) says that the list is incomplete
// and, in the store's own words, why; any other failure of the local store is empty: the lists
// say it themselves.
std::string syncFailureMessage(const std::exception_ptr& error);

// What the user reads of a save or copy of a new project that was not stored online nor kept for
// upload (SaveOutcome::Kind::notSaved, lostSession or accountChanged): that it was not saved and
// why, or where the project is; of one the service did not confirm (thisComputerOnly), that it
// is kept here for the next synchronisation.
std::string newProjectFailureMessage(const SaveOutcome& outcome);
// The same for a save that ended with its session gone (the project kept with its account), and
// named: what the user reads wherever they are once the save dialog is gone.
std::string newProjectNotice(const SaveOutcome& outcome, const std::string& name);

// An edit of a project that another computer deleted meanwhile: the deletion won and the
// project is gone here too; the design on screen can still be saved as a new project.
Failure deletedElsewhereFailure();

// What a screen that loads a saved project shows when the load failed: `lead`, then the
// failure's own text where it has one.
std::string historyLoadFailureMessage(const std::string& lead, const std::exception_ptr& error);

// Logs the prefix followed by the error's text.
void logHistoryFailure(const char* prefix, const std::exception_ptr& error);

// What an awaited step ended with: its value, or the failure it threw (null on success).
template <typename T>
struct Attempt {
  std::optional<T> value;
  std::exception_ptr error;
};

template <>
struct Attempt<void> {
  std::exception_ptr error;
};

// Awaits `task` and hands back the failure it ends with instead of throwing it. ContextDestroyed
// is the exception: it still unwinds the holder that died.
QCoro::Task<Attempt<void>> attempt(QCoro::Task<> task);

template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
  Attempt<T> outcome;
  try {
    T value = co_await std::move(task);
    outcome.value.emplace(std::move(value));
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

}  // namespace quorvel
