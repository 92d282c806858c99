// The drive design and results pages of the design road, over the app-wide design, service
// factor and results holders; their flows (Proceed, the calculation, Back) are the design road
// holder's. Composing them fails when the root lacks one of those holders or the router.
#pragma once

#include <QString>
#include <functional>

#include "quorvel/shared/widgets/help_info_layout.h"

class QWidget;

namespace quorvel {

class RouterView;
struct ShellContext;

void registerDesignRoadScreens(RouterView& view);

// A page that sets the session drive up (dashboard, belt selection, design) and shows it would
// show a drive that the running calculation still changes (its edits wait for the calculation
// in the provider): opened meanwhile, by any way (the rail, a link), it shows a busy page and is
// built by `build` once the design road's holder says the calculation has ended.
QWidget* whenCalculationEnds(const ShellContext& shell, std::function<QWidget*()> build);

// The help body's scope over the root: the host's channels, the application's assets, the
// manuals' renderer and saver, and the root's toasts.
HelpScope helpScopeOf(const ShellContext& shell);

}  // namespace quorvel
