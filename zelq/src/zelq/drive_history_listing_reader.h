// Reads a listing answer as it arrives, so that no answer is ever held whole. Each record of
// "data" is read on its own, its size and nesting bounded from the record itself: one that cannot
// be read (too large, too deep, not JSON, not UTF-8, of the wrong kind) is listed as unreadable
// with those of its id, name, times, deletion mark and client id that can be read, and costs
// nothing else. "pagination" is kept, any other member passed over. Only an answer that is no
// listing at all fails.
//
// An answer that is one record (the service's record by id) is read by the same rule and bounds
// (forOneRecord): whatever it holds, it gives that record, unreadable when it cannot be read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelq/drive_history_models.h"

namespace zelq {

class DriveHistoryListingReader {
 public:
  // A record this application writes takes a few KiB; another client's real record stays far
  // below this. A larger one is read no further than its outer members.
  static constexpr std::size_t kMaxRecordBytes = 256 * 1024;
  // The pagination object is a few short members.
  static constexpr std::size_t kMaxPaginationBytes = 64 * 1024;

  // maxRecords: the page's limit. A page with more records is no answer to the request (and
  // would make what is held grow without bound).
  explicit DriveHistoryListingReader(std::size_t maxRecords);
  // A reader of an answer that is one record rather than a listing.
  static DriveHistoryListingReader forOneRecord();

  // The answer's next bytes, split anywhere. Throws MalformedAnswerError as soon as they show
  // that the answer is no listing.
  void feed(std::string_view bytes);
  // The page read. Throws MalformedAnswerError when the answer ended before the listing did, or
  // has no "data" array or no "pagination" object.
  DriveHistoryListResponse finish();
  // The record of an answer fed to a reader made by forOneRecord. Never throws: an answer that
  // is empty, ends inside the record, holds more than one value, or holds a record that cannot
  // be read gives the record as unreadable, with what of its outer members could be read.
  DriveHistory finishOneRecord();

  // Bytes held at this moment for the value being read (a record, the pagination, a name): at
  // most kMaxRecordBytes plus a few KiB, whatever the answer holds.
  std::size_t heldBytes() const;

 private:
  enum class State {
    beforeAnswer,  // blanks, then '{'
    keyOrEnd,      // after '{': '"' or '}'
    nextKey,       // after ',': '"'
    key,           // inside a member name
    colon,         // ':'
    memberValue,   // the first byte of a member's value
    memberEnd,     // ',' or '}'
    firstRecord,   // after "data"'s '[': ']' or a record
    nextRecord,    // after ',' in "data": a record
    recordEnd,     // ',' or ']'
    inValue,       // a value being scanned (a record, the pagination, another member)
    afterAnswer,   // blanks only
  };
  enum class Scanned { record, pagination, other };
  enum class Phase { key, afterKey, value };

  void take(char c);
  void beginValue(char c, Scanned what);
  // Takes c as part of the value being scanned; false when the value ended before it (a number
  // or word ends at the byte after it).
  bool scan(char c);
  void captureMember(char c, bool inString, bool closesString);
  // Keeps a run of a text's bytes (no quote or backslash among them) as scan would, at once.
  void keepText(std::string_view run);
  void finishMember();
  void valueDone();
  // Adds the record scanned to the page; unreadable for `reason` when one is given.
  void finishRecord(const std::string& reason = {});
  [[noreturn]] void notAListing(const std::string& why) const;

  std::size_t _maxRecords;
  // The answer is one record, not a listing.
  bool _oneRecord = false;
  // One record's answer holds more than that record.
  bool _moreThanOneRecord = false;
  State _state = State::beforeAnswer;
  std::string _key;  // the member name being read, as raw JSON text
  bool _keyEscaped = false;
  bool _keyTooLong = false;
  bool _seenData = false;
  std::optional<Json> _pagination;

  // The value being scanned.
  Scanned _what = Scanned::other;
  enum class Kind { container, string, word } _kind = Kind::word;
  std::size_t _depth = 0;
  bool _inString = false;
  bool _escaped = false;
  std::string _text;
  bool _tooLarge = false;
  std::size_t _limit = 0;

  // The outer members of a record object, as they pass: enough to apply its deletion and count
  // it when the record cannot be read as a whole.
  bool _recordObject = false;
  Phase _phase = Phase::key;
  std::string _memberKey;
  std::string _memberValue;
  bool _memberTooLong = false;
  bool _inMemberKey = false;
  std::vector<std::pair<std::string, std::string>> _members;

  DriveHistoryListResponse _page;
};

}  // namespace zelq
