#include "vyrd/consent_option/consent_option_management_http_client.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "vyrd/errors/errors.h"

namespace vyrd {

bool BoolParsing::parseBool(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "true";
}

ConsentOptionManagementHttpClient::ConsentOptionManagementHttpClient(const HTTP& http_,
                                                                     std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {}

ConsentOptionListResponse ConsentOptionManagementHttpClient::list(
    const ConsentOptionListRequest& request, const HttpHeaders& auth) const {
  (void)request;
  constexpr const char* kRecord = "ConsentOptionListResponse";
  auto answer = http.get(baseUrl + "/options", auth).body;
  const Json& pagination = requireObject(answer, "pagination", kRecord);
  for (const char* member : {"next", "prev", "limit", "offset"}) memberText(pagination, member);
  ConsentOptionListResponse response;
  for (const Json& option : requireArray(answer, "data", kRecord)) {
    if (!option.is_object()) throw MalformedAnswerError("ConsentOption: element is no object");
    for (const Json& c : requireArray(option, "categories", "ConsentOption")) jsonText(c);
    requireObject(option, "content", "ConsentOption");
    for (const Json& l : requireArray(option, "localesAvailable", "ConsentOption")) jsonText(l);
    BoolParsing::parseBool(memberText(option, "deleted"));
    BoolParsing::parseBool(memberText(option, "isSystemCritical"));
    response.list.push_back({memberText(option, "optionId"), memberText(option, "optionName")});
  }
  return response;
}

}  // namespace vyrd
