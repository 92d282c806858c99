// The image service's endpoints.
#pragma once

#include <string>

#include "vyrd/http/http.h"
#include "vyrd/image/image_records.h"

namespace vyrd {

class ImageManagementHttpClient {
 public:
  // Throws InvalidParameterException for an empty base URL.
  ImageManagementHttpClient(const HTTP& http, std::string baseUrl);
  ImageGetResponse getDetails(const ImageGetRequest& request, const HttpHeaders& auth) const;
  // Sends the picture's bytes with the request's name and mime type.
  ImageUploadResponse upload(const ImageUploadRequest& request, const std::string& bytes,
                             const HttpHeaders& auth) const;
  const std::string& serviceUrl() const { return baseUrl; }

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
