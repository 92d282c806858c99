// Which screen each route shows. Features add their screens here; a route left out shows the
// router's page naming its screen.
#pragma once

namespace quorvel {

class RouterView;

void registerScreens(RouterView& view);

}  // namespace quorvel
