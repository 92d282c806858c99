#include "image/image_management_http_client.h"

#include <utility>

#include "errors/errors.h"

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

}  // namespace vyrd
