#include "zelq/drive_history_http_client.h"

#include <algorithm>
#include <utility>

#include "vyrd/utils/encoding.h"
#include "zelq/drive_history_listing_reader.h"

namespace zelq {

DriveHistoryHttpClient::DriveHistoryHttpClient(const HTTP& http, std::string baseUrl)
    : _http(http), _baseUrl(std::move(baseUrl)) {}

std::string DriveHistoryHttpClient::url(const std::string* historyId) const {
  std::string out = _baseUrl + "/drive-history";
  // An id is outside input: encoded, it can only ever name one record.
  // (Appended piece by piece: GCC 12 at -O3 warns falsely on the temporary of "/" + text.)
  if (historyId) {
    out += '/';
    out += vyrd::encodePathSegment(*historyId);
  }
  return out;
}

DriveHistoryListResponse DriveHistoryHttpClient::list(const DriveHistoryListRequest& request,
                                                      const Headers& auth) const {
  // Read as it arrives: however large the answer, only one record is held at a time.
  DriveHistoryListingReader reader(
      static_cast<std::size_t>(std::max<std::int64_t>(request.limit, 1)));
  const Headers headers = _http.getStreamed(
      url() + request.query(), auth, [&reader](std::string_view bytes) { reader.feed(bytes); });
  DriveHistoryListResponse page = reader.finish();
  page.serviceTime = answerTime(headers);
  return page;
}

DriveHistory DriveHistoryHttpClient::getDriveHistoryItem(const std::string& historyId,
                                                         const Headers& auth) const {
  // Read as a listed record is, by the same bounds: never held whole, and one that cannot be
  // read is given as such rather than failing whoever asked for it.
  auto reader = DriveHistoryListingReader::forOneRecord();
  _http.getStreamed(url(&historyId), auth,
                    [&reader](std::string_view bytes) { reader.feed(bytes); });
  return reader.finishOneRecord();
}

DriveHistoryCreateResponse DriveHistoryHttpClient::saveDriveDesignProject(
    const DriveHistoryCreateRequest& request, const Headers& auth) const {
  const Json answer = _http.post(url(), request.toJson(), auth);
  // A body that was not JSON arrives as text and may not be UTF-8: replaced, not refused, it
  // reads as an answer without an id.
  return DriveHistoryCreateResponse::fromJson(
      nlohmann::json::parse(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

DriveHistoryUpdateResponse DriveHistoryHttpClient::updateDriveDesignProject(
    const DriveHistoryUpdateRequest& request, const std::string& historyId,
    const Headers& auth) const {
  return DriveHistoryUpdateResponse::fromJson(_http.put(url(&historyId), request.toJson(), auth));
}

DriveHistoryDeleteResponse DriveHistoryHttpClient::deleteDesignProject(const std::string& historyId,
                                                                       const Headers& auth) const {
  return DriveHistoryDeleteResponse::fromJson(_http.del(url(&historyId), auth));
}

}  // namespace zelq
