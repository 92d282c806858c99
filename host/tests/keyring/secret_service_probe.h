// What the keyring tests ask of the secret service and of GLib directly, apart from the plugin,
// without GLib's headers (their members named "signals" meet Qt's keyword).
#pragma once

#include <string>

namespace quorvane::testing {

// Searches the service without asking to unlock anything, on the connection libsecret shares
// in this process: the daemon answers it only after every earlier message of that connection.
// Empty when the daemon answered, else why not.
std::string searchWithoutPrompt();

// Counts the criticals GLib, GIO and libsecret log in this process from now on.
void countLibraryCriticals();
int libraryCriticals();

}  // namespace quorvane::testing
