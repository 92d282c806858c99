// Unsigned compact JSON Web Tokens for scripted answers (the client reads claims only).
#pragma once

#include <string>

#include "vyrd/utils/encoding.h"
#include "vyrd/utils/json_text.h"

namespace vyrd::testing {

inline std::string base64Url(const std::string& bytes) {
  std::string text = base64Encode(bytes);
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

inline std::string makeToken(const Json& claims) {
  return base64Url(R"({"alg":"none"})") + "." + base64Url(claims.dump()) + ".sig";
}

}  // namespace vyrd::testing
