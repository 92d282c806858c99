// The drive design and results pages of the design road, over the app-wide design, service
// factor and results holders: Proceed on the design opens the results on top of it, Back on the
// results returns to the design as it was left.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class RouterView;
struct ShellContext;
class BeltResultCubit;
class DriveDesignCubit;

void registerDesignRoadScreens(RouterView& view);

// A page that sets the session drive up (dashboard, belt selection, design) and shows it would
// show a drive that the running calculation still changes (its edits wait for the calculation
// in the provider): opened meanwhile, by any way (the rail, a link), it shows a busy page and is
// built by `build` once the calculation has ended.
QWidget* whenCalculationEnds(const ShellContext& shell, std::function<QWidget*()> build);

// What Proceed on the design hands to the results: the drawing for the report, the saved
// project when one is edited, then the results page on top of the design.
void openResults(const ShellContext& shell, BeltResultCubit& results, DriveDesignCubit& design,
                 const QImage& drawing, const std::optional<QString>& id);

}  // namespace quorvel
