// What a route's screen is built from. The screen table checks it when it is composed, so that a
// root without one of them fails at once, naming the route and what is missing, rather than
// showing a blank page when the route opens.
#pragma once

#include <initializer_list>

#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

struct ScreenNeed {
  const char* name;
  bool provided;
};

// The holder or repository T of the root's providers, by the name the failure shows.
template <typename T>
ScreenNeed provided(const ShellContext& shell, const char* name) {
  return {name, shell.providers != nullptr && shell.providers->has<T>()};
}

// The shell's router.
inline ScreenNeed shellRouter(const ShellContext& shell) {
  return {"AppRouter", shell.router != nullptr};
}

// Throws std::logic_error naming `route` and every need that is not met.
void requireScreenNeeds(Routes route, std::initializer_list<ScreenNeed> needs);

}  // namespace quorvel
