#include "vyrd/image/image_management_http_client.h"

#include <utility>

#include "vyrd/errors/errors.h"
#include "vyrd/utils/encoding.h"

namespace vyrd {

ImageManagementHttpClient::ImageManagementHttpClient(const HTTP& http_, std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {
  if (baseUrl.empty()) {
    throw InvalidParameterException("ImageManagementHttpClient", "Missing the baseUrl");
  }
}

ImageGetResponse ImageManagementHttpClient::getDetails(const ImageGetRequest& request,
                                                       const HttpHeaders& auth) const {
  auto url = UrlBuilder(baseUrl)
                 .text("/images/")
                 .param("imageId", *request.imageId)
                 .text("?type=download")
                 .build();
  return {memberText(http.get(url, auth).body, "url")};
}

ImageUploadResponse ImageManagementHttpClient::upload(const ImageUploadRequest& request,
                                                      const std::string& bytes,
                                                      const HttpHeaders& auth) const {
  Json body = Json::object();
  body["filename"] = request.filename;
  body["mimeType"] = *request.mimeType;
  body["data"] = base64Encode(bytes);
  auto url = UrlBuilder(baseUrl).text("/images").build();
  return {memberText(http.post(url, body, auth).body, "imageId")};
}

}  // namespace vyrd
