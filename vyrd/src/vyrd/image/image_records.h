// Requests and answers of the image service.
#pragma once

#include <optional>
#include <string>

namespace vyrd {

struct ImageGetRequest {
  std::optional<std::string> imageId;
  bool isValid() const;
};
struct ImageGetResponse {
  std::string url;  // where the picture can be downloaded
  std::string toString() const { return "ImageGetResponse\n\t url: " + url; }
};

struct ImageUploadRequest {
  std::string filename;
  std::string file;  // path of the picked file
  std::optional<std::string> mimeType;
  // The extension (after the last ".", compared exactly), then the mime type.
  bool isValid() const;
  std::string toString() const;
};
struct ImageUploadResponse {
  std::string imageId;  // the stored picture
};

}  // namespace vyrd
