// The drive design and results pages of the design road, over the app-wide design, service
// factor and results holders: Proceed on the design opens the results on top of it, Back on the
// results returns to the design as it was left.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace quorvel {

class RouterView;
struct ShellContext;
class BeltResultCubit;
class DriveDesignCubit;

void registerDesignRoadScreens(RouterView& view);

// What Proceed on the design hands to the results: the drawing for the report, the saved
// project when one is edited, then the results page on top of the design.
void openResults(const ShellContext& shell, BeltResultCubit& results, DriveDesignCubit& design,
                 const QImage& drawing, const std::optional<QString>& id);

}  // namespace quorvel
