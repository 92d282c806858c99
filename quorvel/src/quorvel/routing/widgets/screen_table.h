// Which screen each route shows. Features add their screens here; a route left out shows the
// router's page naming its screen. Composing the table throws std::logic_error, naming the
// route and what is missing, when the root lacks a holder a registered screen is built from.
#pragma once

namespace quorvel {

class RouterView;

void registerScreens(RouterView& view);

}  // namespace quorvel
