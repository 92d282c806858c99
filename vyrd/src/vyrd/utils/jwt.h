// Claims of a compact JSON Web Token. The client does not check signatures: the service
// checks its own tokens.
#pragma once

#include <string>

#include "vyrd/utils/json_text.h"

namespace vyrd {

// The claims object of the token's middle part; throws std::invalid_argument when the token
// is not three dot-separated parts or its payload is no JSON object.
Json jwtClaims(const std::string& token);

}  // namespace vyrd
