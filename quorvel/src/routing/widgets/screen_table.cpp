#include "routing/widgets/screen_table.h"

#include "drive_history/widgets/drive_history_screen.h"
#include "landing/widgets/landing_page.h"
#include "routing/widgets/router_view.h"

namespace quorvel {

void registerScreens(RouterView& view) {
  view.setScreen(Routes::landing,
                 [](const ShellContext& s, const QString&) { return new LandingPage(s); });
  view.setScreen(Routes::driveHistory,
                 [](const ShellContext& s, const QString&) { return makeDriveHistoryScreen(s); });
}

}  // namespace quorvel
