// The drive-history page as the route shows it: the root's history holder, the routes its
// buttons lead to and the copy of a project in the save dialog.
#pragma once

class QWidget;

namespace quorvel {

class RouterView;
struct ShellContext;

// The drive-history route of the table: composed over the root's history holder, with the copy
// of a project when the root provides saving; composing fails without either unless the root
// leaves it out (then the route shows no screen, or the page no copy).
void registerDriveHistoryScreen(RouterView& view);

// The screen over the root's history holder; throws std::logic_error naming the holder when the
// root has none.
QWidget* makeDriveHistoryScreen(const ShellContext& shell);

}  // namespace quorvel
