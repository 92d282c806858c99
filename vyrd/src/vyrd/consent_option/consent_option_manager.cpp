#include "vyrd/consent_option/consent_option_manager.h"

namespace vyrd {

ConsentOptionManager::ConsentOptionManager(std::shared_ptr<StringStore> store, const HTTP& http,
                                           std::string baseUrl)
    : Manager(std::move(store), http, "ConsentOptionManager"), client(http, std::move(baseUrl)) {}

ConsentOptionListResponse ConsentOptionManager::list(
    const ConsentOptionListRequest& request) const {
  request.isValid();
  return client.list(request, addAuthToClient());
}

}  // namespace vyrd
