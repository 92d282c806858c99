// The router's redirect rules as a pure function, so that the whole table can be tested.
#pragma once

#include <QString>
#include <optional>

namespace quorvel {

struct RedirectInput {
  // The matched location, path only.
  QString location;
  // The landing page has not been passed yet on this machine.
  bool firstTimeUser = false;
  // A session is stored.
  bool signedIn = false;
  // The session check is running.
  bool loading = false;
};

// Where the router goes instead of the location, or none to stay. An answer equal to the
// location itself counts as none.
std::optional<QString> redirect(const RedirectInput& input);

}  // namespace quorvel
