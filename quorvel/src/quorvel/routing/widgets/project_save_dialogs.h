// The save dialog as the signed-in pages open it over the application's repositories: the
// scope it works with, and the copy of a saved project under a new name that the dashboard and
// the drive-history page offer. A session lost during a save signs the user out the way every
// other lost-session source does.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/routing/widgets/screen_needs.h"

class QWidget;

namespace quorvel {

struct ShellContext;

// What saving is built from: the results and drive-history repositories and the saved-project
// history. A page that saves or copies projects composes only with them (or with them left out:
// then it offers neither).
std::vector<ScreenNeed> savingNeeds(const ShellContext& shell);

// Whether the root provides saving.
bool hasSaveDialog(const ShellContext& shell);

// The dialog's scope over the root's repositories (`hasSaveDialog` must hold). The design on
// screen is left to the caller: only saving a new project or an update reads it.
SaveDialogScope saveDialogScopeOf(const ShellContext& shell);

// The main frame's sign-out of a lost session, run after the current step so that the dialog
// that reported it is not deleted under its own listener.
std::function<void()> signOutOnLostSession(const ShellContext& shell);

// " (Copy)" after the record's name, and after its description when it has one.
QString copyNameOf(const DriveHistoryEntity& record);
std::optional<QString> copyDescriptionOf(const DriveHistoryEntity& record);

// Opens the save dialog in copy mode over `parent`; `onCopied` runs when it closes with
// "SUCCESS" (the copy was stored). Cancel or a failure leaves nothing behind.
void openCopyDialog(const ShellContext& shell, std::shared_ptr<DriveHistoryEntity> record,
                    const QString& name, const std::optional<QString>& description, QWidget* parent,
                    std::function<void()> onCopied);

}  // namespace quorvel
