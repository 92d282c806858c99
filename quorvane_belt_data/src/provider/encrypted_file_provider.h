#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "provider/file_provider_interface.h"

namespace quorvane {

// A catalogue file that is in the wrong state to be read: not loaded yet, or not decryptable.
class CatalogueStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One encrypted catalogue asset. A fresh instance handles one file.
class EncryptedFileProvider : public FileProviderInterface {
 public:
  // The asset text exactly as read (still encrypted); absent until loadContent has run.
  std::optional<std::string> content;

  // Throws AssetReadError when the asset cannot be read.
  void loadContent(std::string_view assetKey) override;

  // Throws CatalogueStateError "File not loaded. Call loadFile() first." before loadContent,
  // and "Decryption failed: " followed by the cause for a wrong key, a bad vector or a
  // corrupt file. Invalid UTF-8 in the plain text becomes U+FFFD.
  std::string getContents(std::string_view key, std::string_view iv) const override;
};

}  // namespace quorvane
