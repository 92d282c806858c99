// Request and answer of the consent-option service.
#pragma once

#include <string>

#include "vyrd/response/list_response.h"

namespace vyrd {

struct ConsentOptionListRequest {
  bool isValid() const { return true; }
};

struct ConsentOption {
  std::string optionId;
  std::string optionName;
};

// The options in answer order; pagination is not kept.
struct ConsentOptionListResponse : ListResponse<ConsentOption> {};

// A truth value given as text: true exactly when its lower-case form is "true".
struct BoolParsing {
  static bool parseBool(const std::string& text);
};

}  // namespace vyrd
