// Parts of the root that the screens are composed without, each by the name a missing part's
// failure gives ("DriveHistoryCubit", "BeltResultRepo"). Composing the screen table fails on any
// missing holder or repository unless the root says it leaves that part out: a route built from
// a left-out part shows no screen of its own, and a page's action over a left-out repository is
// not offered. The application's root leaves nothing out; only tests do, by saying so.
#pragma once

#include <set>
#include <string>

namespace quorvel {

struct LeftOutParts {
  std::set<std::string> names;

  bool contains(const std::string& name) const { return names.contains(name); }
};

}  // namespace quorvel
