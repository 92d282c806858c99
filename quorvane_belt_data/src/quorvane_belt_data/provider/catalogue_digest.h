#pragma once

// The digest the packer writes beside each packed catalogue file: one line in the format of
// sha256sum, "<64 lowercase hex digits>  <file name>\n", over the packed file's bytes. The
// name binds the digest to its file, so swapped files fail as well as altered ones.

#include <string>
#include <string_view>

#include <nettle/sha2.h>

namespace quorvane::CatalogueDigest {

// Appended to a packed file's name to name its digest file.
inline constexpr std::string_view kSuffix = ".sha256";

std::string sha256Hex(std::string_view bytes);

// SHA-256 over bytes handed in pieces; hex() gives what sha256Hex gives for the pieces joined.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  std::string hex();

 private:
  sha256_ctx context_;
};

// The digest file's text for `content` stored under `fileName`.
std::string digestText(std::string_view content, std::string_view fileName);

// Whether `digest` (a digest file's text; one trailing line break is allowed) names `fileName`
// and matches `content`.
bool matches(std::string_view digest, std::string_view content, std::string_view fileName);
// The same with the content's sha256Hex instead of the content.
bool matchesHex(std::string_view digest, std::string_view contentHex, std::string_view fileName);

}  // namespace quorvane::CatalogueDigest
