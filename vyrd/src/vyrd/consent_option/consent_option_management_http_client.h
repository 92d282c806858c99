// The consent-option service's endpoint.
#pragma once

#include <string>

#include "vyrd/consent_option/consent_option_records.h"
#include "vyrd/http/http.h"

namespace vyrd {

class ConsentOptionManagementHttpClient {
 public:
  ConsentOptionManagementHttpClient(const HTTP& http, std::string baseUrl);
  // Throws MalformedAnswerError when an option's "categories" or "localesAvailable" is no
  // array, its "content" no object, or the answer has no "pagination" object.
  ConsentOptionListResponse list(const ConsentOptionListRequest& request,
                                 const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
