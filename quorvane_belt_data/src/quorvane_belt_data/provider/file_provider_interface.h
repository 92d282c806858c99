#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// A catalogue file source: first load the raw asset, then ask for its plain text.
class FileProviderInterface {
 public:
  virtual ~FileProviderInterface() = default;

  // Reads the asset with that key and keeps its text.
  virtual void loadContent(std::string_view assetKey) = 0;

  // The plain text of the loaded asset, given the catalogue key text and the file's
  // initialisation vector as base64 text.
  virtual std::string getContents(std::string_view key, std::string_view iv) const = 0;
};

}  // namespace quorvane
