#include "routing/widgets/screen_table.h"

#include "landing/widgets/landing_page.h"
#include "routing/widgets/design_road_screens.h"
#include "routing/widgets/router_view.h"

namespace quorvel {

void registerScreens(RouterView& view) {
  view.setScreen(Routes::landing,
                 [](const ShellContext& s, const QString&) { return new LandingPage(s); });
  // Drive design and results (driveDesign, savedDriveDesign, beltResult, savedBeltResults).
  registerDesignRoadScreens(view);
}

}  // namespace quorvel
