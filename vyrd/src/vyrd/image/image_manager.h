// The profile picture: signed download address, download, upload check.
#pragma once

#include <optional>
#include <string>

#include "vyrd/configuration/configuration.h"
#include "vyrd/image/image_management_http_client.h"
#include "vyrd/manager/manager.h"

namespace vyrd {

class ImageManager : public Manager {
 public:
  ImageManager(std::shared_ptr<StringStore> store, const HTTP& http,
               const Configuration& configuration);
  ImageGetResponse getDetails(const ImageGetRequest& request) const;
  // The picture's bytes. The session's credentials ("userToken" and "Authorization") go only
  // to the image service's own origin; an address elsewhere is fetched without them. Error
  // statuses and transport failures throw HttpTransportError.
  std::string download(const std::string& address) const;
  // Runs the request's check, reads the picked file and sends it. A file that cannot be read
  // throws std::runtime_error; error answers throw HttpRequestError.
  std::optional<ImageUploadResponse> upload(const ImageUploadRequest& request) const;

 private:
  const Configuration& configuration;
  ImageManagementHttpClient client;
};

// "scheme://authority" of an absolute URL, lower-cased; empty when it has none.
std::string urlOrigin(const std::string& url);

}  // namespace vyrd
