// The consent options the service defines.
#pragma once

#include "vyrd/consent_option/consent_option_management_http_client.h"
#include "vyrd/manager/manager.h"

namespace vyrd {

class ConsentOptionManager : public Manager {
 public:
  ConsentOptionManager(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl);
  ConsentOptionListResponse list(const ConsentOptionListRequest& request) const;

 private:
  ConsentOptionManagementHttpClient client;
};

}  // namespace vyrd
