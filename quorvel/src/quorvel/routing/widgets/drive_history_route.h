// The drive-history page as the route shows it: the root's history holder, the routes its
// buttons lead to and the copy of a project in the save dialog.
#pragma once

class QWidget;

namespace quorvel {

struct ShellContext;

// The screen over the root's history holder; without one (screen tests of the shell) a page
// saying the history is not available.
QWidget* makeDriveHistoryScreen(const ShellContext& shell);

}  // namespace quorvel
