#include "quorvane_belt_data/models/catalogue_stream_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/catalogue_errors.h"
#include "quorvane_belt_data/models/text_lanes.h"

namespace quorvane {

namespace {

using json = nlohmann::json;

// What happened to one registered table while scanning; only its last member counts.
struct TableState {
  std::optional<std::string> shapeError;  // not an array, or a row that is not an object
  std::exception_ptr rowError;            // the first row its reader refused
};

class Handler {
 public:
  explicit Handler(std::vector<CatalogueStreamReader::Table>& tables)
      : tables_(tables), states_(tables.size()) {}

  bool null() { return scalar(json(nullptr), "null"); }
  bool boolean(bool value) { return scalar(json(value), "boolean"); }
  bool number_integer(json::number_integer_t value) { return scalar(json(value), "number"); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value), "number"); }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return scalar(json(value), "number");
  }
  bool string(json::string_t& value) { return scalar(json(std::move(value)), "string"); }
  bool binary(json::binary_t&) { return scalar(json(), "binary"); }

  bool start_object(std::size_t) { return open(json::value_t::object, "object"); }
  bool start_array(std::size_t) { return open(json::value_t::array, "array"); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    if (depth_ == 1) {
      current_ = find(name);
      if (current_) {
        // A repeated member replaces the earlier one, as in a parsed object.
        tables_[*current_].clear();
        states_[*current_] = TableState{};
      }
    } else if (!building_.empty()) {
      pendingKey_ = std::move(name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // The parser's own message quotes the text it last read; the catalogue text is secret.
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error)) {
      throw CatalogueFormatError("Catalogue is not valid JSON: syntax error at byte " +
                                 std::to_string(syntax->byte));
    }
    throw CatalogueFormatError("Catalogue is not valid JSON: error " + std::to_string(error.id));
  }

  // The errors in reading order, once the whole text has been scanned.
  void finish() {
    if (fileKind_) {
      throw CatalogueTypeError(std::string("Catalogue: expected an object, found ") + fileKind_);
    }
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (states_[i].shapeError) throw CatalogueTypeError(*states_[i].shapeError);
      if (states_[i].rowError) std::rethrow_exception(states_[i].rowError);
    }
  }

 private:
  std::optional<std::size_t> find(const std::string& name) const {
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      if (tables_[i].name == name) return i;
    }
    return std::nullopt;
  }

  // A value at the current position that is not inside a row being built.
  void placed(const char* kind, bool opens) {
    if (depth_ == 0) {
      if (!opens || std::string_view(kind) != "object") fileKind_ = kind;
      return;
    }
    if (!current_) return;
    TableState& state = states_[*current_];
    if (depth_ == 1) {
      inTable_ = false;
      if (std::string_view(kind) == "array") {
        inTable_ = opens;
      } else if (std::string_view(kind) != "null" && !state.shapeError) {
        state.shapeError =
            "Catalogue table \"" + tables_[*current_].name + "\": expected an array, found " + kind;
      }
    } else if (depth_ == 2 && inTable_ && std::string_view(kind) != "object" && !state.shapeError) {
      state.shapeError = "Catalogue table \"" + tables_[*current_].name +
                         "\": expected row objects, found " + kind;
    }
  }

  bool scalar(json value, const char* kind) {
    if (building_.empty()) {
      placed(kind, false);
      return true;
    }
    insert(std::move(value));
    return true;
  }

  json* insert(json value) {
    json& parent = *building_.back();
    if (parent.is_object()) return &(parent[pendingKey_] = std::move(value));
    parent.push_back(std::move(value));
    return &parent.back();
  }

  bool open(json::value_t type, const char* kind) {
    if (depth_ >= CatalogueCells::kMaxNesting) {
      throw CatalogueFormatError("Catalogue is not valid JSON: nested more than " +
                                 std::to_string(CatalogueCells::kMaxNesting) + " levels deep");
    }
    if (!building_.empty()) {
      building_.push_back(insert(json(type)));
    } else if (depth_ == 2 && inTable_ && current_ && type == json::value_t::object) {
      row_ = json(json::value_t::object);
      building_.push_back(&row_);
    } else {
      placed(kind, true);
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (!building_.empty()) {
      building_.pop_back();
      if (building_.empty()) readRow();
    } else if (depth_ == 1) {
      inTable_ = false;
    }
    return true;
  }

  void readRow() {
    TableState& state = states_[*current_];
    if (state.rowError) return;  // only the first refused row is told
    try {
      tables_[*current_].read(row_);
    } catch (...) {
      state.rowError = std::current_exception();
    }
  }

  std::vector<CatalogueStreamReader::Table>& tables_;
  std::vector<TableState> states_;
  std::size_t depth_ = 0;
  const char* fileKind_ = nullptr;
  std::optional<std::size_t> current_;
  bool inTable_ = false;
  json row_;
  std::vector<json*> building_;
  std::string pendingKey_;
};

// ---- The token reader ------------------------------------------------------------------------

// Thrown inside the token reader for a file it does not take; the general reader then reads the
// whole text again and tells the errors.
struct NotTaken {};

[[noreturn]] void notTaken() {
  throw NotTaken{};
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Catalogue texts are indented JSON: about half of their bytes are blanks, and most of the rest
// lie inside strings. Both are skipped sixteen bytes at a time where the window holds them.
using TextLanes::firstNonBlank;
using TextLanes::firstStringStop;
using TextLanes::isBlank;
using TextLanes::kLane;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  notTaken();
}

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads the tables of a well-formed catalogue straight from the tokens, with what the general
// reader accepts: strict JSON, UTF-8 strings, numbers read as the parser reads them. The text is
// either whole in memory or handed over in pieces into a window of the reader's own; a refill
// keeps only the bytes still needed (the current row, or the current token) and moves the views
// into them along.
class TokenReader {
 public:
  TokenReader(std::vector<CatalogueStreamReader::Table>& tables, std::string_view text)
      : tables_(tables),
        layouts_(tables.size()),
        p_(text.data()),
        end_(text.data() + text.size()) {}

  TokenReader(std::vector<CatalogueStreamReader::Table>& tables, CatalogueTextSource& source)
      : tables_(tables),
        layouts_(tables.size()),
        source_(&source),
        window_(std::make_unique_for_overwrite<char[]>(kWindow)),
        capacity_(kWindow),
        p_(window_.get()),
        end_(p_) {}

  void read() {
    skipBlanks();
    expect('{');
    skipBlanks();
    if (peek() != '}') {
      for (;;) {
        // The name is looked up before more text is read: a refill moves it.
        const std::optional<std::size_t> table = find(readString());
        skipBlanks();
        expect(':');
        skipBlanks();
        if (table) {
          readTable(*table);
        } else {
          skipValue(1);
        }
        scratch_.clear();
        skipBlanks();
        if (peek() != ',') break;
        ++p_;
        skipBlanks();
      }
    }
    expect('}');
    skipBlanks();
    if (more()) notTaken();
  }

 private:
  // A key of the last row read of a table, and whether its text can stand in a string token as
  // it is (no quote, backslash or control byte).
  struct KnownKey {
    std::string text;
    bool plain = false;
  };
  // The keys of the last row read of a table, in order, and the lookups its rows made: rows of
  // a table mostly have the same keys, so a key is matched by comparing bytes and a column is
  // found where it was in the row before.
  struct Layout {
    std::vector<KnownKey> keys;
    std::vector<CatalogueRow::Lookup> lookups;
  };

  // Deeper values are left to the general reader, which bounds the nesting.
  static constexpr int kMaxSkippedDepth = 32;
  // Text held at a time when it comes in pieces: small enough to stay in the processor's cache,
  // far longer than a row (a longer row makes the window grow).
  static constexpr std::size_t kWindow = std::size_t{64} << 10;
  static_assert(kWindow / 2 >= CatalogueTextSource::kMinRoom);

  // Whether a byte is at p_, reading the next piece when the window is used up.
  bool more() { return p_ < end_ || refill(); }

  // At least `count` bytes at p_, unless the text ends sooner.
  bool ensure(std::size_t count) {
    while (static_cast<std::size_t>(end_ - p_) < count) {
      if (!refill()) return false;
    }
    return true;
  }

  // Reads the next piece behind the bytes still needed; false at the end of the text (always
  // for a text whole in memory).
  bool refill() {
    if (source_ == nullptr || ended_) return false;
    const char* keep = p_;
    if (rowStart_ != nullptr) keep = std::min(keep, rowStart_);
    if (tokenStart_ != nullptr) keep = std::min(keep, tokenStart_);
    const auto kept = static_cast<std::size_t>(end_ - keep);
    if (kept > capacity_ / 2) {
      // A row or token longer than half the window: the window grows, so that every read has
      // room for a good piece.
      auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity_);
      std::memcpy(larger.get(), keep, kept);
      moveText(keep, larger.get());
      window_ = std::move(larger);
      capacity_ *= 2;
    } else if (keep != window_.get()) {
      std::memmove(window_.get(), keep, kept);
      moveText(keep, window_.get());
    }
    const std::size_t got = source_->read(window_.get() + kept, capacity_ - kept);
    if (got == 0) {
      ended_ = true;
      return false;
    }
    end_ += got;
    return true;
  }

  // The bytes from `from` to end_ now start at `to`: every position and view into them moves.
  void moveText(const char* from, const char* to) {
    const auto low = reinterpret_cast<std::uintptr_t>(from);
    const auto high = reinterpret_cast<std::uintptr_t>(end_);
    const auto move = [from, to](const char* at) { return to + (at - from); };
    const auto moveView = [&](std::string_view& view) {
      // Views into decoded strings (scratch_) or constants lie elsewhere and stay.
      const auto at = reinterpret_cast<std::uintptr_t>(view.data());
      if (at >= low && at <= high) view = std::string_view(move(view.data()), view.size());
    };
    for (std::string_view& key : row_.keys) moveView(key);
    for (CatalogueValue& value : row_.values) moveView(value.text);
    for (CatalogueValue& element : elements_) moveView(element.text);
    p_ = move(p_);
    end_ = move(end_);
    if (rowStart_ != nullptr) rowStart_ = move(rowStart_);
    if (tokenStart_ != nullptr) tokenStart_ = move(tokenStart_);
  }

  char peek() { return more() ? *p_ : '\0'; }

  [[gnu::always_inline]] void expect(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return;
    }
    if (peek() != c) notTaken();
    ++p_;
  }

  // Called between any two tokens, so the common cases are made inline: no blank, or the one
  // space after a colon.
  [[gnu::always_inline]] void skipBlanks() {
    if (end_ - p_ >= kLane) {
      if (!isBlank(p_[0])) return;
      if (p_[0] == ' ' && !isBlank(p_[1])) {
        ++p_;
        return;
      }
      // A line break and the next line's indent.
      const unsigned skipped = firstNonBlank(p_);
      p_ += skipped;
      if (skipped < kLane) return;
    }
    skipBlankRun();
  }

  [[gnu::noinline]] void skipBlankRun() {
    while (end_ - p_ >= kLane) {
      const unsigned skipped = firstNonBlank(p_);
      p_ += skipped;
      if (skipped < kLane) return;
    }
    while (more() && isBlank(*p_)) ++p_;
  }

  void literal(std::string_view word) {
    if (!ensure(word.size()) || std::string_view(p_, word.size()) != word) notTaken();
    p_ += word.size();
  }

  std::optional<std::size_t> find(std::string_view name) const {
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      if (tables_[i].name == name) return i;
    }
    return std::nullopt;
  }

  // One UTF-8 sequence that is not ASCII, checked as the parser checks it.
  void skipUtf8() {
    ensure(4);
    const auto byte = [this](std::ptrdiff_t at) -> unsigned {
      return p_ + at < end_ ? static_cast<unsigned char>(p_[at]) : 0u;
    };
    const auto within = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned lead = byte(0);
    std::ptrdiff_t length = 0;
    if (within(lead, 0xC2, 0xDF)) {
      length = within(byte(1), 0x80, 0xBF) ? 2 : 0;
    } else if (within(lead, 0xE0, 0xEF)) {
      const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
      length = within(byte(1), lo, hi) && within(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (within(lead, 0xF0, 0xF4)) {
      const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
      length = within(byte(1), lo, hi) && within(byte(2), 0x80, 0xBF) && within(byte(3), 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    if (length == 0) notTaken();
    p_ += length;
  }

  std::uint32_t hex4() {
    if (!ensure(4)) notTaken();
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = code * 16 + static_cast<std::uint32_t>(hexDigit(*p_++));
    return code;
  }

  void appendEscape(std::string& out) {
    if (!more()) notTaken();
    switch (*p_++) {
      case '"':
        out += '"';
        return;
      case '\\':
        out += '\\';
        return;
      case '/':
        out += '/';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u': {
        std::uint32_t code = hex4();
        if (code >= 0xDC00 && code <= 0xDFFF) notTaken();
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (!ensure(2) || p_[0] != '\\' || p_[1] != 'u') notTaken();
          p_ += 2;
          const std::uint32_t low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) notTaken();
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return;
      }
      default:
        notTaken();
    }
  }

  // A string token; a view into the text unless it holds escapes.
  std::string_view readString() {
    expect('"');
    tokenStart_ = p_;
    for (;;) {
      while (end_ - p_ >= kLane) {
        const unsigned plain = firstStringStop(p_);
        p_ += plain;
        if (plain < kLane) break;
      }
      if (!more()) break;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        const std::string_view text(tokenStart_, static_cast<std::size_t>(p_ - tokenStart_));
        tokenStart_ = nullptr;
        ++p_;
        return text;
      }
      if (c == '\\') return readEscapedString();
      if (c < 0x20) notTaken();
      if (c >= 0x80) {
        skipUtf8();
      } else {
        ++p_;
      }
    }
    notTaken();
  }

  std::string_view readEscapedString() {
    std::string& out = scratch_.emplace_back(tokenStart_, p_);
    tokenStart_ = nullptr;
    while (more()) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return out;
      }
      if (c == '\\') {
        ++p_;
        appendEscape(out);
        continue;
      }
      if (c < 0x20) notTaken();
      if (c >= 0x80) {
        ensure(4);  // the sequence stays where it is while it is copied
        const char* from = p_;
        skipUtf8();
        out.append(from, p_);
      } else {
        out += static_cast<char>(c);
        ++p_;
      }
    }
    notTaken();
  }

  // A number token that ends inside the window with at most 15 digits and no exponent, as
  // catalogue numbers are: its digits form a whole number below 2^53 and its point a power of
  // ten up to 10^15, both exact doubles, so their quotient is the correctly rounded value that
  // from_chars gives. False (nothing read) for any other token.
  bool readShortNumber(CatalogueValue& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* at = p_;
    const char* const end = end_;
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    std::uint64_t digits = 0;
    int count = 0;
    if (at < end && *at == '0') {
      ++at;
      count = 1;
    } else {
      for (; at < end && isDigit(*at); ++at, ++count) {
        digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
      }
    }
    if (count == 0) return false;
    int fraction = 0;
    if (at < end && *at == '.') {
      ++at;
      for (; at < end && isDigit(*at); ++at, ++fraction) {
        digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
      }
      if (fraction == 0) return false;
    }
    // The token must visibly end here: not at the window's end, not in a digit or exponent.
    if (at >= end || isDigit(*at) || *at == 'e' || *at == 'E' || *at == '.' ||
        count + fraction > 15) {
      return false;
    }
    if (fraction == 0) {
      value.kind = CatalogueValue::Kind::integer;
      // As the parser reads it: "-0" is the integer 0.
      value.number = negative ? static_cast<double>(-static_cast<std::int64_t>(digits))
                              : static_cast<double>(digits);
      value.text = std::string_view(p_, static_cast<std::size_t>(at - p_));
      if (negative && digits == 0) value.text = "0";
    } else {
      const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
      value.kind = CatalogueValue::Kind::number;
      value.number = negative ? -magnitude : magnitude;
    }
    p_ = at;
    return true;
  }

  // A number token: integers that fit 64 bits keep their digits as text, as the parser does.
  CatalogueValue readNumber() {
    if (CatalogueValue value; readShortNumber(value)) return value;
    tokenStart_ = p_;
    if (peek() == '-') ++p_;
    if (peek() == '0') {
      ++p_;
    } else if (isDigit(peek())) {
      while (isDigit(peek())) ++p_;
    } else {
      notTaken();
    }
    bool integer = true;
    if (peek() == '.') {
      integer = false;
      ++p_;
      if (!isDigit(peek())) notTaken();
      while (isDigit(peek())) ++p_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++p_;
      if (peek() == '+' || peek() == '-') ++p_;
      if (!isDigit(peek())) notTaken();
      while (isDigit(peek())) ++p_;
    }
    const char* start = tokenStart_;
    tokenStart_ = nullptr;
    const std::string_view token(start, static_cast<std::size_t>(p_ - start));
    CatalogueValue value;
    if (integer) {
      bool fits = false;
      if (token.front() == '-') {
        std::int64_t number = 0;
        fits = std::from_chars(start, p_, number).ec == std::errc();
        value.number = static_cast<double>(number);
      } else {
        std::uint64_t number = 0;
        fits = std::from_chars(start, p_, number).ec == std::errc();
        value.number = static_cast<double>(number);
      }
      if (fits) {
        value.kind = CatalogueValue::Kind::integer;
        value.text = token == "-0" ? std::string_view("0") : token;
        return value;
      }
    }
    // Larger integers become floating point numbers, as in the parser.
    const std::from_chars_result read = std::from_chars(start, p_, value.number);
    if (read.ec != std::errc() || read.ptr != p_ || !std::isfinite(value.number)) notTaken();
    value.kind = CatalogueValue::Kind::number;
    return value;
  }

  void readScalar(CatalogueValue& value) {
    switch (peek()) {
      case '"':
        value.kind = CatalogueValue::Kind::string;
        value.text = readString();
        return;
      case 't':
        literal("true");
        value.kind = CatalogueValue::Kind::boolean;
        value.boolean = true;
        return;
      case 'f':
        literal("false");
        value.kind = CatalogueValue::Kind::boolean;
        return;
      case 'n':
        literal("null");
        return;
      default:
        value = readNumber();
    }
  }

  void readRowArray(std::size_t member) {
    ++p_;  // '['
    skipBlanks();
    const std::size_t first = elements_.size();
    if (peek() != ']') {
      for (;;) {
        const char next = peek();
        if (next == '[' || next == '{') notTaken();
        CatalogueValue& element = elements_.emplace_back();
        if (next == '"') {
          // Most list elements are texts.
          element.kind = CatalogueValue::Kind::string;
          element.text = readString();
        } else {
          readScalar(element);
        }
        skipBlanks();
        if (peek() != ',') break;
        ++p_;
        skipBlanks();
      }
    }
    expect(']');
    CatalogueValue& array = row_.values[member];
    array.kind = CatalogueValue::Kind::array;
    array.count = static_cast<std::uint32_t>(elements_.size() - first);
    arrays_.emplace_back(member, first);
  }

  // Whether the text at p_ is the string token of `key` (a text without escapes), as a row of
  // the same keys as the one before has it; it is then read.
  bool readKnownKey(const KnownKey& key) {
    const std::size_t size = key.text.size();
    if (!key.plain || static_cast<std::size_t>(end_ - p_) < size + 2 || p_[0] != '"' ||
        p_[size + 1] != '"' || std::memcmp(p_ + 1, key.text.data(), size) != 0) {
      return false;
    }
    row_.keys.emplace_back(p_ + 1, size);
    p_ += size + 2;
    return true;
  }

  // Reads a key of the row; `same` stays true while the keys so far are those of `layout`.
  void readKey(const Layout& layout, bool& same) {
    const std::size_t at = row_.keys.size();
    same = same && at < layout.keys.size();
    if (same && readKnownKey(layout.keys[at])) return;
    row_.keys.push_back(readString());
    same = same && row_.keys.back() == layout.keys[at].text;
  }

  // Tells the row whether its keys are those of the rows before it, whose lookups it then
  // reuses; otherwise its keys become the table's layout.
  void settleLayout(Layout& layout, bool same) {
    if (!same || row_.keys.size() != layout.keys.size()) {
      layout.keys.clear();
      for (std::string_view key : row_.keys) {
        // A key read from escapes may hold bytes a plain string token cannot.
        const bool plain = key.find_first_of("\"\\") == std::string_view::npos &&
                           std::none_of(key.begin(), key.end(), [](char c) {
                             return static_cast<unsigned char>(c) < 0x20;
                           });
        layout.keys.push_back(KnownKey{std::string(key), plain});
      }
      layout.lookups.clear();
    }
    row_.lookups = &layout.lookups;
    row_.lookupsMade = 0;
  }

  void readRow(std::size_t table) {
    rowStart_ = p_;  // the row's text stays in the window until it has been read
    ++p_;            // '{'
    row_.keys.clear();
    row_.values.clear();
    elements_.clear();
    arrays_.clear();
    Layout& layout = layouts_[table];
    bool same = true;
    skipBlanks();
    if (peek() != '}') {
      for (;;) {
        readKey(layout, same);
        skipBlanks();
        expect(':');
        skipBlanks();
        row_.values.emplace_back();
        if (peek() == '[') {
          readRowArray(row_.values.size() - 1);
        } else if (peek() == '{') {
          notTaken();
        } else {
          readScalar(row_.values.back());
        }
        skipBlanks();
        if (peek() != ',') break;
        ++p_;
        skipBlanks();
      }
    }
    expect('}');
    for (const auto& [member, first] : arrays_)
      row_.values[member].elements = elements_.data() + first;
    settleLayout(layout, same);
    try {
      tables_[table].readCells(row_);
    } catch (...) {
      notTaken();  // the general reader tells the error of the first refused row
    }
    rowStart_ = nullptr;
    scratch_.clear();
  }

  void readTable(std::size_t table) {
    // A repeated member replaces the earlier one, as in a parsed object.
    tables_[table].clear();
    if (peek() == 'n') {
      literal("null");
      return;
    }
    expect('[');
    skipBlanks();
    if (peek() != ']') {
      for (;;) {
        if (peek() != '{') notTaken();
        readRow(table);
        skipBlanks();
        if (peek() != ',') break;
        ++p_;
        skipBlanks();
      }
    }
    expect(']');
    if (tables_[table].finish) tables_[table].finish();
  }

  void skipValue(int depth) {
    if (depth > kMaxSkippedDepth) notTaken();
    const char open = peek();
    if (open != '[' && open != '{') {
      if (open == '"') {
        readString();
      } else {
        CatalogueValue ignored;
        readScalar(ignored);
      }
      return;
    }
    const char close = open == '[' ? ']' : '}';
    ++p_;
    skipBlanks();
    if (peek() != close) {
      for (;;) {
        if (open == '{') {
          readString();
          skipBlanks();
          expect(':');
          skipBlanks();
        }
        skipValue(depth + 1);
        skipBlanks();
        if (peek() != ',') break;
        ++p_;
        skipBlanks();
      }
    }
    expect(close);
  }

  std::vector<CatalogueStreamReader::Table>& tables_;
  std::vector<Layout> layouts_;            // one per table
  CatalogueTextSource* source_ = nullptr;  // null: the text is whole in memory
  std::unique_ptr<char[]> window_;
  std::size_t capacity_ = 0;
  bool ended_ = false;
  const char* p_;
  const char* end_;
  const char* rowStart_ = nullptr;    // the row being read, kept in the window
  const char* tokenStart_ = nullptr;  // the string or number being read, kept likewise
  CatalogueRow row_;
  std::vector<CatalogueValue> elements_;
  std::vector<std::pair<std::size_t, std::size_t>> arrays_;  // member, its first element
  std::deque<std::string> scratch_;                          // strings with escapes decoded
};

}  // namespace

void CatalogueStreamReader::table(const char* name, RowReader read, Clear clear) {
  tables_.push_back(Table{name, std::move(read), {}, std::move(clear), {}});
}

void CatalogueStreamReader::table(const char* name, RowReader read, CellsReader readCells,
                                  Clear clear) {
  tables_.push_back(Table{name, std::move(read), std::move(readCells), std::move(clear), {}});
}

namespace {

bool everyTableHasCells(const std::vector<CatalogueStreamReader::Table>& tables) {
  bool tokens = true;
  for (const CatalogueStreamReader::Table& table : tables) {
    tokens = tokens && static_cast<bool>(table.readCells);
  }
  return tokens;
}

}  // namespace

bool CatalogueStreamReader::readPieces(CatalogueTextSource& source) {
  readByTokens_ = false;
  if (everyTableHasCells(tables_)) {
    try {
      TokenReader(tables_, source).read();
      // The reader has met the end of the text, so the source has told its last checks.
      if (source.complete()) {
        readByTokens_ = true;
        return true;
      }
    } catch (const NotTaken&) {
    }
  }
  for (Table& table : tables_) table.clear();
  return false;
}

void CatalogueStreamReader::read(std::string_view text) {
  readByTokens_ = false;
  if (everyTableHasCells(tables_)) {
    try {
      TokenReader(tables_, text).read();
      readByTokens_ = true;
      return;
    } catch (const NotTaken&) {
      for (Table& table : tables_) table.clear();
    }
  }
  Handler handler(tables_);
  try {
    json::sax_parse(text.begin(), text.end(), &handler);
  } catch (const json::exception& error) {  // thrown by the parser outside the handler
    throw CatalogueFormatError("Catalogue is not valid JSON: error " + std::to_string(error.id));
  }
  handler.finish();
}

}  // namespace quorvane
