/*
 * Reads the answer byte by byte as a state machine that survives any split between calls. `feed`
 * hands each byte to `take`, which follows the outer structure of the listing and passes each
 * value to `beginValue` and then `scan`; once its end is seen, `valueDone` turns the kept text
 * into a record or the pagination. While a record passes, its outer members are also collected
 * aside, to describe it if the whole cannot be read. After the last `feed`, one call of `finish`,
 * or of `finishOneRecord` for a single record, moves the result out, so the reader serves one
 * answer.
 */
#include "zelq/drive_history_listing_reader.h"

#include "vyrd/utils/json_text.h"
#include "zelq/errors.h"
#include "zelq/http.h"

namespace zelq {

namespace {

// A member name longer than this is none the reader looks for.
constexpr std::size_t kMaxNameBytes = 256;
// An outer member of a record kept for the fallback reading: ids, names and times are short.
constexpr std::size_t kMaxMemberBytes = 4096;

// The outer members an unreadable record is still known by (DriveHistory::unreadableItem).
constexpr std::string_view kKnownMembers[] = {
    "historyId", "name", "clientRecordId", "dateOfCreation", "lastModificationDate", "isDeleted"};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A member name given as raw JSON text (quotes included); empty when it is no text.
std::string memberName(const std::string& raw) {
  const Json name = Json::parse(raw, nullptr, false);
  return name.is_string() ? name.get<std::string>() : std::string();
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first `limit` bytes stay and the rest are dropped; the flag tells the caller that the text
// is cut and must not be used.
void appendBounded(std::string& to, char c, std::size_t limit, bool& tooLong) {
  if (to.size() >= limit) {
    tooLong = true;
    return;
  }
  to.push_back(c);
}

}  // namespace

DriveHistoryListingReader::DriveHistoryListingReader(std::size_t maxRecords)
    : _maxRecords(maxRecords) {}

DriveHistoryListingReader DriveHistoryListingReader::forOneRecord() {
  DriveHistoryListingReader reader(1);
  reader._oneRecord = true;
  return reader;
}

// Throws in every case, so the callers go on without a `return`, relying on the condition they
// checked.
void DriveHistoryListingReader::notAListing(const std::string& why) const {
  throw MalformedAnswerError("DriveHistoryListResponse: " + why);
}

void DriveHistoryListingReader::feed(std::string_view bytes) {
  // Whatever follows once a record's answer is known to hold more changes nothing.
  if (_moreThanOneRecord) return;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // A byte after a backslash has to go through `scan`, which clears `_escaped`; skipped here,
    // the next quote would be misread. In the text ab\"c" the run ab passes at once, the backslash
    // and the quote go singly, then c passes as a run.
    if (_state == State::inValue && _kind != Kind::word && _inString && !_escaped) {
      // Inside a text nothing but what is kept changes up to its next quote or backslash: the
      // bulk of a large record passes at once.
      std::size_t end = at;
      while (end < bytes.size() && bytes[end] != '"' && bytes[end] != '\\') ++end;
      if (end > at) {
        keepText(bytes.substr(at, end - at));
        at = end;
        continue;
      }
    }
    take(bytes[at++]);
  }
}

void DriveHistoryListingReader::keepText(std::string_view run) {
  const auto append = [](std::string& to, std::string_view more, std::size_t limit, bool& over) {
    if (to.size() + more.size() > limit) {
      over = true;
    } else {
      to.append(more);
    }
  };
  if (_recordObject && _depth > 0) {
    if (_inMemberKey) {
      append(_memberKey, run, kMaxNameBytes, _memberTooLong);
    } else if (_phase == Phase::value) {
      append(_memberValue, run, kMaxMemberBytes, _memberTooLong);
    }
  }
  // Gives the same result as the byte-wise limit in `scan`: a value of exactly `_limit` bytes is
  // kept, one byte more drops it all and frees its memory.
  if (_limit > 0 && !_tooLarge) {
    if (_text.size() + run.size() > _limit) {
      _tooLarge = true;
      _text.clear();
      _text.shrink_to_fit();
    } else {
      _text.append(run);
    }
  }
}

// Counts the buffers of the value in progress, not the records already on the page or the parsed
// pagination.
std::size_t DriveHistoryListingReader::heldBytes() const {
  std::size_t held = _text.size() + _key.size() + _memberKey.size() + _memberValue.size();
  for (const auto& [name, value] : _members) held += name.size() + value.size();
  return held;
}

void DriveHistoryListingReader::take(char c) {
  switch (_state) {
    case State::beforeAnswer:
      if (isBlank(c)) return;
      if (_oneRecord) {
        // These bytes start no value and `beginValue` would throw on them. Setting the flag
        // instead leaves the page empty, which `finishOneRecord` reports as an unreadable record.
        if (c == ']' || c == '}' || c == ',' || c == ':') {
          _moreThanOneRecord = true;
          _state = State::afterAnswer;
        } else {
          beginValue(c, Scanned::record);
        }
        return;
      }
      if (c != '{') notAListing("the answer is no JSON object");
      _state = State::keyOrEnd;
      return;
    case State::keyOrEnd:
    case State::nextKey:
      if (isBlank(c)) return;
      // A closing brace is accepted right after the opening one but not after a comma, so
      // {"data":[],} is refused.
      if (c == '}' && _state == State::keyOrEnd) {
        _state = State::afterAnswer;
        return;
      }
      if (c != '"') notAListing("the answer is no JSON object");
      // The opening quote is kept because `memberName` parses the name as a complete JSON text.
      _key.assign(1, c);
      _keyEscaped = false;
      _keyTooLong = false;
      _state = State::key;
      return;
    case State::key:
      appendBounded(_key, c, kMaxNameBytes, _keyTooLong);
      if (_keyEscaped) {
        _keyEscaped = false;
      } else if (c == '\\') {
        _keyEscaped = true;
      } else if (c == '"') {
        _state = State::colon;
      }
      return;
    case State::colon:
      if (isBlank(c)) return;
      if (c != ':') notAListing("the answer is no JSON object");
      _state = State::memberValue;
      return;
    case State::memberValue: {
      if (isBlank(c)) return;
      // A name that was cut short counts as empty, so its value is passed over like that of any
      // other unknown member.
      const std::string name = _keyTooLong ? std::string() : memberName(_key);
      _key.clear();
      if (name == "data") {
        // The records of a second array would be added to the same page, mixing two lists.
        if (_seenData) notAListing("\"data\" is given twice");
        if (c != '[') notAListing("\"data\" is missing or no array");
        _seenData = true;
        _state = State::firstRecord;
        return;
      }
      beginValue(c, name == "pagination" ? Scanned::pagination : Scanned::other);
      return;
    }
    case State::memberEnd:
      if (isBlank(c)) return;
      if (c == ',') {
        _state = State::nextKey;
      } else if (c == '}') {
        _state = State::afterAnswer;
      } else {
        notAListing("the answer is no JSON object");
      }
      return;
    case State::firstRecord:
    case State::nextRecord:
      if (isBlank(c)) return;
      if (c == ']' && _state == State::firstRecord) {
        _state = State::memberEnd;
        return;
      }
      beginValue(c, Scanned::record);
      return;
    case State::recordEnd:
      if (isBlank(c)) return;
      if (c == ',') {
        _state = State::nextRecord;
      } else if (c == ']') {
        _state = State::memberEnd;
      } else {
        // Neither another record nor the end of the list: the answer is broken JSON.
        notAListing("the answer is not valid JSON");
      }
      return;
    case State::inValue:
      // A number or word has no closing byte of its own, so the byte that ends it belongs to the
      // structure around it and is taken again in the new state. In "total":12} the brace ends 12,
      // `valueDone` moves to `memberEnd`, and the same brace then closes the answer.
      if (!scan(c)) {
        valueDone();
        take(c);
      }
      return;
    case State::afterAnswer:
      if (isBlank(c)) return;
      if (_oneRecord) {
        _moreThanOneRecord = true;
        return;
      }
      notAListing("other bytes follow the answer");
  }
}

void DriveHistoryListingReader::beginValue(char c, Scanned what) {
  if (c == ']' || c == '}' || c == ',' || c == ':') notAListing("a value is missing");
  // Checked at the first byte of a record, before any of it is kept: with a limit of 2, the third
  // record fails the listing as it starts.
  if (what == Scanned::record && _page.data.size() >= _maxRecords) {
    notAListing("the page holds more records than were asked for");
  }
  _what = what;
  _kind = c == '{' || c == '[' ? Kind::container : c == '"' ? Kind::string : Kind::word;
  _depth = 0;
  _inString = false;
  _escaped = false;
  _text.clear();
  _tooLarge = false;
  // A limit of 0 means that no text is kept: the value is scanned just to find its end.
  _limit = what == Scanned::record       ? kMaxRecordBytes
           : what == Scanned::pagination ? kMaxPaginationBytes
                                         : 0;
  _phase = Phase::key;
  _memberKey.clear();
  _memberValue.clear();
  _memberTooLong = false;
  _inMemberKey = false;
  _members.clear();
  _recordObject = what == Scanned::record && c == '{';
  _state = State::inValue;
  // The first byte goes through the same scan, which sets the depth to 1 for a container or enters
  // the text for a string.
  scan(c);
}

bool DriveHistoryListingReader::scan(char c) {
  if (_kind == Kind::word && (c == ',' || c == ']' || c == '}' || isBlank(c))) return false;
  const bool wasInString = _inString;
  const bool closesString = _inString && !_escaped && c == '"';
  // Has to run before the depth and text flags change below: the brace that closes the record must
  // still be seen at depth 1, where it completes the last member.
  if (_recordObject) captureMember(c, wasInString, closesString);
  if (_limit > 0 && !_tooLarge) {
    if (_text.size() >= _limit) {
      // Passed over from here on: what is known of it are its outer members.
      _tooLarge = true;
      _text.clear();
      _text.shrink_to_fit();
    } else {
      _text.push_back(c);
    }
  }
  if (_kind == Kind::word) return true;
  if (_inString) {
    if (_escaped) {
      _escaped = false;
    } else if (c == '\\') {
      _escaped = true;
    } else if (c == '"') {
      _inString = false;
    }
  } else if (c == '"') {
    // Brackets inside a text never reach the counting below. Outside one, the two kinds are
    // counted alike, since this looks for the end and leaves the syntax to the parser.
    _inString = true;
  } else if (c == '{' || c == '[') {
    ++_depth;
  } else if ((c == '}' || c == ']') && _depth > 0) {
    --_depth;
  }
  // For {"a":[1]} the depth runs 1, 2, 1, 0, and the value is done at the last brace.
  const bool ended = _kind == Kind::string ? !_inString : _depth == 0;
  if (ended) valueDone();
  return true;
}

// Splits a record into its outer names and values. In {"name":"x","a":{"name":"y"}} the inner name
// arrives at depth 2, so it becomes part of the value of a and cannot replace the outer one.
void DriveHistoryListingReader::captureMember(char c, bool inString, bool closesString) {
  if (_depth == 0) return;  // the record's own '{'
  if (_depth == 1 && !inString) {
    switch (c) {
      case '"':
        if (_phase == Phase::key) {
          _inMemberKey = true;
          _memberKey.assign(1, c);
          return;
        }
        break;
      case ':':
        if (_phase == Phase::afterKey) {
          _phase = Phase::value;
          return;
        }
        break;
      case ',':
        if (_phase == Phase::value) finishMember();
        _phase = Phase::key;
        return;
      case '}':
        if (_phase == Phase::value) finishMember();
        return;
      default:
        break;
    }
  }
  if (_inMemberKey) {
    appendBounded(_memberKey, c, kMaxNameBytes, _memberTooLong);
    // `closesString` is false for an escaped quote, so a name holding one is not ended early.
    if (closesString) {
      _inMemberKey = false;
      _phase = Phase::afterKey;
    }
    return;
  }
  if (_phase == Phase::value) appendBounded(_memberValue, c, kMaxMemberBytes, _memberTooLong);
}

void DriveHistoryListingReader::finishMember() {
  // One flag covers name and value: if either was cut, the member is dropped, as half a JSON text
  // would not parse.
  if (!_memberTooLong) {
    const std::string name = memberName(_memberKey);
    for (const std::string_view known : kKnownMembers) {
      if (name != known) continue;
      // A later member of the same name stands, as a JSON reader takes it.
      std::erase_if(_members, [&name](const auto& member) { return member.first == name; });
      _members.emplace_back(name, trimmed(_memberValue));
    }
  }
  _memberKey.clear();
  _memberValue.clear();
  _memberTooLong = false;
  _inMemberKey = false;
}

void DriveHistoryListingReader::valueDone() {
  switch (_what) {
    case Scanned::record:
      finishRecord();
      _state = _oneRecord ? State::afterAnswer : State::recordEnd;
      break;
    case Scanned::pagination: {
      if (_tooLarge) notAListing("\"pagination\" is too large");
      // Size and depth are judged on the raw text, so a value beyond the bounds is refused without
      // being parsed.
      if (vyrd::nestedDeeperThan(_text)) notAListing("\"pagination\" nests too deeply");
      Json pagination = parseAnswerJson(_text);
      if (!pagination.is_object()) notAListing("\"pagination\" is missing");
      // A repeated "pagination" replaces the earlier one.
      _pagination = std::move(pagination);
      _state = State::memberEnd;
      break;
    }
    case Scanned::other:
      _state = State::memberEnd;
      break;
  }
  // Cleared last, because `finishRecord` and the pagination case still read them.
  _text.clear();
  _members.clear();
}

void DriveHistoryListingReader::finishRecord(const std::string& cause) {
  std::string reason = cause;
  if (!reason.empty()) {
    // Known unreadable already: what of its outer members passed is all that is read.
  } else if (_tooLarge) {
    reason = "the record is larger than " + std::to_string(kMaxRecordBytes / 1024) + " KiB";
  } else if (vyrd::nestedDeeperThan(_text)) {
    reason = "the record nests deeper than " + std::to_string(vyrd::kMaxJsonDepth) + " levels";
  } else {
    const Json record = parseAnswerJson(_text);
    if (!record.is_discarded()) {
      _page.data.push_back(DriveHistory::fromListItem(record));
      return;
    }
    reason = "the record is no JSON text in UTF-8";
  }
  // Each member is parsed on its own, so a broken value is left out and the others stand. If the
  // answer stops in {"historyId":"7","name":"ab, the id was completed at its comma and is kept,
  // while the name is not.
  Json outer = Json::object();
  for (const auto& [name, raw] : _members) {
    if (vyrd::nestedDeeperThan(raw)) continue;
    Json value = Json::parse(raw, nullptr, false);
    if (!value.is_discarded()) outer[name] = std::move(value);
  }
  _page.data.push_back(DriveHistory::unreadableItem(outer, "DriveHistory: " + reason));
}

DriveHistory DriveHistoryListingReader::finishOneRecord() {
  if (_state == State::inValue) {
    // An answer such as null has no byte after it to end the word, so the end of the answer does.
    if (_kind == Kind::word) {
      valueDone();  // a word ends with the answer
    } else {
      finishRecord("the answer ended inside the record");
    }
  }
  if (_page.data.empty()) return DriveHistory::unreadableItem(Json(), "DriveHistory: no record");
  DriveHistory record = std::move(_page.data.front());
  // A record that is already unreadable keeps its first reason.
  if (_moreThanOneRecord && !record.unreadable) {
    record.unreadable = "DriveHistory: other bytes follow the record";
  }
  return record;
}

// Both members are checked here rather than during reading, so they may come in either order; {}
// gets as far as the missing "data".
DriveHistoryListResponse DriveHistoryListingReader::finish() {
  if (_state == State::beforeAnswer) notAListing("the answer is no JSON object");
  if (_state != State::afterAnswer) notAListing("the answer ended before the listing did");
  if (!_seenData) notAListing("\"data\" is missing or no array");
  if (!_pagination) notAListing("\"pagination\" is missing");
  DriveHistoryListResponse page = std::move(_page);
  page.pagination = Pagination::fromJson(*_pagination);
  return page;
}

}  // namespace zelq
