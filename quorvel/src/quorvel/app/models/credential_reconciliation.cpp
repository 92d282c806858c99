#include "quorvel/app/models/credential_reconciliation.h"

#include <stdexcept>

namespace quorvel {

namespace {

const std::string& required(const std::map<std::string, std::string>& env, const std::string& key) {
  const auto found = env.find(key);
  if (found == env.end()) throw std::out_of_range("Flavour setting missing: " + key);
  return found->second;
}

}  // namespace

CredentialReconciliation reconcileCredentials(vyrd_store::Store<std::string>& store,
                                              const std::function<void()>& wipeAll,
                                              const std::map<std::string, std::string>& env) {
  const std::string& appClientId = required(env, "appClientId");
  const std::string& clientId = required(env, "clientId");
  const std::string& clientSecret = required(env, "clientSecret");
  const std::string& sk = required(env, "sk");

  auto outcome = CredentialReconciliation::sameFlavour;
  const auto stored = store.get("appClientId");
  if (!stored) {
    store.add("appClientId", appClientId);
    outcome = CredentialReconciliation::firstStart;
  } else if (*stored != appClientId) {
    wipeAll();
    store.add("appClientId", appClientId);
    outcome = CredentialReconciliation::flavourChanged;
  }
  store.add("clientId", clientId);
  store.add("clientSecret", clientSecret);
  store.add("sk", sk);
  return outcome;
}

}  // namespace quorvel
