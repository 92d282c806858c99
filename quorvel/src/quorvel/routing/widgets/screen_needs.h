// What a route's screen is built from. The screen table checks it when it is composed, so that a
// root without one of them fails at once, naming the route and what is missing, rather than
// showing a blank page or a page without some of its actions when the route opens. A root that
// says it leaves a part out (LeftOutParts, tests only) composes without it.
#pragma once

#include <initializer_list>
#include <vector>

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

// Whether the screen of `route`, or the part of it built from `needs`, is composed: true when
// every need is met, false when each unmet one is a part the root leaves out; otherwise throws
// std::logic_error naming the route and every unmet need that is not left out.
bool composes(const ShellContext& shell, Routes route, const std::vector<ScreenNeed>& needs);

}  // namespace quorvel
