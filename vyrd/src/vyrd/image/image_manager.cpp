#include "vyrd/image/image_manager.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "vyrd/request/request.h"

namespace vyrd {

bool ImageGetRequest::isValid() const {
  failIf(absentOrEmpty(imageId), "ImageGetRequest", "imageId cannot be empty");
  return true;
}

bool ImageUploadRequest::isValid() const {
  auto dot = filename.rfind('.');
  std::string extension = dot == std::string::npos ? filename : filename.substr(dot + 1);
  static const char* const kAllowed[] = {"gif", "jpeg", "jpg", "png", "svg"};
  bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed),
                             [&](const char* e) { return extension == e; });
  failIf(!allowed, "ImageUploadRequest",
         "extension not allowed, only use: gif, jpeg, jpg, png, svg");
  failIf(!mimeType, "ImageUploadRequest", "missing mimeType");
  return true;
}

std::string ImageUploadRequest::toString() const {
  return "ImageUploadRequest \n\t filename: " + filename + " \n\t file: " + file +
         " \n\t mimeType: " + mimeType.value_or("null") + " \n";
}

std::string urlOrigin(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  auto end = url.find_first_of("/?#", scheme + 3);
  std::string origin = url.substr(0, end);
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

ImageManager::ImageManager(std::shared_ptr<StringStore> store, const HTTP& http,
                           const Configuration& configuration_)
    : Manager(std::move(store), http, "ImageManager"),
      configuration(configuration_),
      client(http, configuration_.imageManagementServiceUrl) {}

ImageGetResponse ImageManager::getDetails(const ImageGetRequest& request) const {
  request.isValid();
  return client.getDetails(request, addAuthToClient());
}

std::string ImageManager::download(const std::string& address) const {
  HttpHeaders headers = addAuthToClient();
  std::string token = requiredEntry("access_token");
  std::string poolId = requiredEntry("user_pool_id");
  std::string origin = urlOrigin(address);
  if (origin.empty() || origin != urlOrigin(client.serviceUrl())) return http.getBytes(address);
  headers.emplace_back("Authorization", poolId + ":" + token + ":" + configuration.appClientId);
  return http.getBytes(address, headers);
}

std::optional<ImageUploadResponse> ImageManager::upload(const ImageUploadRequest& request) const {
  request.isValid();
  HttpHeaders auth = addAuthToClient();
  std::ifstream file(request.file, std::ios::binary);
  if (!file) throw std::runtime_error("the picture to upload cannot be read");
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.good() && !file.eof()) throw std::runtime_error("the picture to upload cannot be read");
  return client.upload(request, bytes, auth);
}

}  // namespace vyrd
