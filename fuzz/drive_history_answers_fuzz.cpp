// Drive-history answers as the SDK reads them (a listing or one record as it arrives, whatever the
// split, with what it holds bounded; bounded parse, the record tables) and as the application
// maps them (a pulled record as a project and its design inputs sent back): every answer is read
// or refused as malformed, never a crash or a foreign exception.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "vyrd/utils/json_text.h"
#include "zelq/drive_history/models/drive_history_create_response.h"
#include "zelq/drive_history_listing_reader.h"
#include "zelq/drive_history_models.h"
#include "zelq/errors.h"

namespace {

// What is sent back must be JSON text the service can read, every number finite (a read record
// never holds another kind of number).
void checkSendable(const zelq::Json& inputs) {
  (void)inputs.dump(-1, ' ', false, zelq::Json::error_handler_t::strict);
  for (const auto& value : inputs) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  }
}

void mapRecord(const zelq::DriveHistory& record) {
  try {
    const auto entity = quorvel::entityFromService(record);
    if (!entity) std::abort();
    checkSendable(quorvel::driveDesignInputs(*entity));
  } catch (const std::runtime_error&) {
    // A record refused as it cannot be read (zelq::MalformedAnswerError and its kin); the JSON
    // library's own errors and logic errors are findings.
  }
}

// More than the reader ever holds: a record at its bound, the pagination, a member name and
// the outer members it keeps of a record.
constexpr std::size_t kHeldBound = zelq::DriveHistoryListingReader::kMaxRecordBytes + 64 * 1024;

// The listing reader over the answer's bytes fed in chunks of `chunk` bytes (0: at once): a summary
// of the page it reads (each record mapped as the application maps it), or of its refusal.
std::string readListing(const std::string& text, std::size_t chunk) {
  zelq::DriveHistoryListingReader reader(1000);
  try {
    for (std::size_t at = 0; at < text.size(); at += chunk == 0 ? text.size() : chunk) {
      reader.feed(std::string_view(text).substr(at, chunk == 0 ? text.size() : chunk));
      if (reader.heldBytes() > kHeldBound) std::abort();
    }
    const auto page = reader.finish();
    std::string summary = "next " + page.pagination.next;
    for (const auto& record : page.data) {
      mapRecord(record);
      const auto listed = quorvel::listedEntity(record);
      summary += "|" + record.historyId.value_or("-") + (record.unreadable ? " unreadable" : "") +
                 (listed->unreadableReason.empty() ? "" : " left out");
    }
    return summary;
  } catch (const zelq::MalformedAnswerError&) {
    return "refused";
  }
}

// The same bytes as the answer to a fetch of one record: never refused, the same record however
// they are split, within the same bound.
std::string readOneRecord(const std::string& text, std::size_t chunk) {
  auto reader = zelq::DriveHistoryListingReader::forOneRecord();
  // The SDK feeds the answer as it arrives and lets nothing thrown pass as a refusal.
  for (std::size_t at = 0; at < text.size(); at += chunk == 0 ? text.size() : chunk) {
    reader.feed(std::string_view(text).substr(at, chunk == 0 ? text.size() : chunk));
    if (reader.heldBytes() > kHeldBound) std::abort();
  }
  const zelq::DriveHistory record = reader.finishOneRecord();
  mapRecord(record);
  return record.historyId.value_or("-") + (record.unreadable ? " unreadable" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A listing as it arrives: the same outcome however its bytes are split.
  const std::string whole = readListing(text, 0);
  if (readListing(text, 1) != whole) std::abort();
  if (size > 0 && readListing(text, 1 + data[0] % 64) != whole) std::abort();
  const std::string one = readOneRecord(text, 0);
  if (readOneRecord(text, 1) != one) std::abort();
  if (size > 0 && readOneRecord(text, 1 + data[0] % 64) != one) std::abort();
  if (vyrd::nestedDeeperThan(text)) return 0;  // refused before parsing
  const zelq::Json parsed = zelq::Json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) {
    try {
      const auto list = zelq::DriveHistoryListResponse::fromJson(parsed);
      for (const auto& record : list.data) mapRecord(record);
    } catch (const zelq::MalformedAnswerError&) {
    }
    try {
      mapRecord(zelq::DriveHistory::fromJson(parsed));
    } catch (const zelq::MalformedAnswerError&) {
    }
    try {
      (void)zelq::DriveHistoryUpdateResponse::fromJson(parsed);
    } catch (const zelq::MalformedAnswerError&) {
    }
  }
  // A create answer as the client reads it: a body that is no JSON arrives as its text, any
  // bytes, and gives an answer without an id.
  const zelq::Json decoded = parsed.is_discarded() ? zelq::Json(text) : parsed;
  const zelq::Json answer = decoded.is_object() ? decoded : zelq::Json{{"list", decoded}};
  const auto created = zelq::DriveHistoryCreateResponse::fromJson(
      nlohmann::json::parse(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  if (!decoded.is_object() && created.historyId) std::abort();
  return 0;
}
