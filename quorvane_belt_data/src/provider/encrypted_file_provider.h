#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "provider/file_provider_interface.h"
#include "util/large_buffer.h"

namespace quorvane {

// A catalogue file that is in the wrong state to be read: not loaded yet, or not decryptable.
class CatalogueStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key does not open the file, which is otherwise sound.
class CatalogueKeyError : public CatalogueStateError {
 public:
  using CatalogueStateError::CatalogueStateError;
};

// The file itself is damaged: truncated, altered, not base64, another catalogue's file, or
// not matching the digest beside it.
class CatalogueDamagedError : public CatalogueStateError {
 public:
  using CatalogueStateError::CatalogueStateError;
};

// Whether a decrypted text starts as text: after an optional byte-order mark, only printable
// ASCII or blanks in its first 16 bytes. Bytes decrypted with a wrong key or vector pass this
// by chance about once in 10^7 tries.
bool beginsAsText(std::string_view plainText);

// One encrypted catalogue asset. A fresh instance handles one file.
class EncryptedFileProvider : public FileProviderInterface {
 public:
  // The asset text exactly as read (still encrypted); absent until loadContent has run.
  std::optional<std::string> content;
  // The text of the digest file beside the asset, when there is one, and the asset's file
  // name that it must name.
  std::optional<std::string> digest;
  std::string fileName;

  // Throws AssetReadError when the asset cannot be read. Also reads the digest file
  // (asset key + ".sha256") when it exists; files without one load as before.
  void loadContent(std::string_view assetKey) override;

  // Throws CatalogueStateError "File not loaded. Call loadFile() first." before loadContent,
  // and otherwise errors whose text starts "Decryption failed: ": CatalogueDamagedError for a
  // damaged file, CatalogueKeyError for a wrong key, CatalogueStateError for a bad vector.
  // Texts never hold decrypted bytes. Invalid UTF-8 in the plain text becomes U+FFFD.
  std::string getContents(std::string_view key, std::string_view iv) const override;

  // getContents without a copy of the file: decrypts the loaded bytes where they lie and hands
  // them over; `content` is empty afterwards, also when it throws.
  std::string takeContents(std::string_view key, std::string_view iv);

  // loadContent and takeContents in one, with the same errors, without a copy of the encrypted
  // file in memory: the asset is mapped and decoded from there. `content` stays empty.
  std::string readContents(std::string_view assetKey, std::string_view key, std::string_view iv);

  // readContents, reading the asset in pieces (never whole in memory) and decrypting into
  // `buffer`, whose memory is reused from file to file (unless it is far larger than the file
  // needs). The result is the buffer's bytes.
  std::string_view readContentsInto(std::string_view assetKey, std::string_view key,
                                    std::string_view iv, LargeBuffer& buffer);
};

}  // namespace quorvane
