// The profile picture: signed download address, download, upload check.
#pragma once

#include <optional>
#include <string>

#include "configuration/configuration.h"
#include "image/image_management_http_client.h"
#include "manager/manager.h"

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
  // Runs the request's check; no upload is offered, so a valid request gives none.
  std::optional<ImageUploadResponse> upload(const ImageUploadRequest& request) const;

 private:
  const Configuration& configuration;
  ImageManagementHttpClient client;
};

// "scheme://authority" of an absolute URL, lower-cased; empty when it has none.
std::string urlOrigin(const std::string& url);

}  // namespace vyrd
