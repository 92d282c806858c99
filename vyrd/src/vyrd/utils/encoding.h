// Base64 (standard and URL-safe) and URL path segments.
#pragma once

#include <string>
#include <string_view>

namespace vyrd {

// Standard alphabet with padding; throws std::invalid_argument on a malformed text.
std::string base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);
// URL-safe alphabet, padding optional (JSON Web Token parts).
std::string base64UrlDecode(std::string_view text);
// Percent-encodes every byte but the unreserved characters, so that a value inserted into a
// path stays one segment.
std::string encodePathSegment(std::string_view value);

}  // namespace vyrd
