// Decryption of the stored secret that carries the catalogue key.
#pragma once

#include <string>

namespace vyrd {

// Default of the character that extends the app client id on the right to the 32-character
// AES-256 key (a setting: the service side that encrypts the stored secret uses the same).
inline constexpr char kSecretKeyFiller = '#';

// "<base64 cipher text>:<base64 IV>" -> plain text. AES-256 in counter mode with the app
// client id (filled to 32 bytes) as key, then PKCS7 padding removed. Throws
// std::invalid_argument with "Invalid encrypted input format" unless the text has exactly two
// parts; other malformed input (Base64, vector length, padding, key length) throws too.
std::string decryptValue(const std::string& encrypted, const std::string& appClientId,
                         char filler = kSecretKeyFiller);

// The 32-byte key built from the app client id; throws when the id is longer than 32 bytes.
std::string secretKeyFor(const std::string& appClientId, char filler = kSecretKeyFiller);

}  // namespace vyrd
