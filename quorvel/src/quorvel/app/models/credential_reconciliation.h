// Start-up's reconciliation of the stored credentials with the active flavour: a changed
// application client id wipes the whole secure store (session, catalogue key, first-start flag),
// and the flavour's credentials are written at every start.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "vyrd_store/store/store.h"

namespace quorvel {

enum class CredentialReconciliation { firstStart, sameFlavour, flavourChanged };

// env is the active flavour's map; it must hold appClientId, clientId, clientSecret and sk
// (std::out_of_range names the missing key otherwise, before anything is written).
// wipeAll deletes every entry of the platform secure store.
CredentialReconciliation reconcileCredentials(vyrd_store::Store<std::string>& store,
                                              const std::function<void()>& wipeAll,
                                              const std::map<std::string, std::string>& env);

}  // namespace quorvel
