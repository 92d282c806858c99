#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service_emulator {

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);
// URL-safe alphabet without padding, as in compact JSON Web Tokens.
std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

std::string randomBytes(std::size_t count);
// Uniformly random decimal digits (leading zeros included).
std::string randomDigits(std::size_t count);
std::string randomId();

std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256Hex(std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

// Salted scrypt hash in a self-describing text: "scrypt$N$r$p$<salt b64>$<hash b64>". The
// cost is N; a stored hash is verified with the N it carries.
inline constexpr std::uint64_t kDefaultPasswordHashCost = 16384;
std::string hashPassword(std::string_view password, std::uint64_t cost = kDefaultPasswordHashCost);
bool verifyPassword(std::string_view password, std::string_view stored);

// The stored-secret format the identity clients decrypt: AES-256-CTR over PKCS7-padded text,
// key = app client id right-padded with `filler` to 32 bytes, written "<b64 cipher>:<b64 iv>".
std::string encryptValue(std::string_view plain, std::string_view appClientId, char filler);
std::optional<std::string> decryptValue(std::string_view encrypted, std::string_view appClientId,
                                        char filler);

}  // namespace service_emulator
