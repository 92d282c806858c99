/*
 * Turns values and records into tagged bytes and back. Each value starts with a tag byte;
 * BinaryWriter and BinaryReader recurse through maps themselves and through records by way of the
 * adapter found in the registry, which calls back into the same writer or reader. Both count the
 * nesting in a depth shared across those callbacks. FieldTable collects a record's fields from the
 * reader and then hands them out by index with a type check. LayoutWalk follows the same layout
 * without adapters, so a change to the encoding has to be made in writer, reader and walk alike.
 */
#include "object_store/binary_io.h"

#include <bit>
#include <cstring>

namespace object_store {

namespace {
// Nesting of maps and records beyond this is refused, so crafted input cannot exhaust the stack.
constexpr int kMaxDepth = 32;
constexpr const char* kNotEnoughBytes = "Not enough bytes available.";

// Steps over one tagged value by the encoding's layout alone, as BinaryReader reads it; false
// when the bytes end before it does or a tag is unknown.
class LayoutWalk {
 public:
  explicit LayoutWalk(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool value(int depth) {
    std::uint8_t tag = 0;
    if (!byte(tag)) return false;
    switch (static_cast<ValueTag>(tag)) {
      case ValueTag::null:
      case ValueTag::boolFalse:
      case ValueTag::boolTrue:
        return true;
      case ValueTag::integer:
      case ValueTag::real:
        // Integers and reals both occupy eight bytes, so the walk needs no look at their content.
        return skip(8);
      case ValueTag::text: {
        std::uint32_t length = 0;
        return u32(length) && skip(length);
      }
      case ValueTag::intList: {
        std::uint32_t count = 0;
        // The count is widened before the multiplication, which would otherwise be done in 32
        // bits: 0x20000000 items times 8 would wrap to 0.
        return u32(count) && skip(std::size_t{count} * 8);
      }
      case ValueTag::map: {
        std::uint32_t count = 0;
        // Counts as the reader does: the outermost record stands at depth 1, so 32 nested
        // containers pass and a 33rd is refused.
        if (depth + 1 > kMaxDepth || !u32(count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
          std::uint32_t length = 0;
          if (!u32(length) || !skip(length) || !value(depth + 1)) return false;
        }
        return true;
      }
      case ValueTag::record:
        return depth + 1 <= kMaxDepth && fields(depth + 1);
    }
    // Reached only by a tag that names no ValueTag, such as 9.
    return false;
  }
  bool atEnd() const { return pos_ == bytes_.size(); }

 private:
  // A record's type id, then its field count and (index, value) pairs.
  bool fields(int depth) {
    std::uint8_t typeId = 0;
    std::uint8_t count = 0;
    if (!byte(typeId) || !byte(count)) return false;
    // A byte counter is enough: the count is at most 255, and the loop stops when i reaches it,
    // before it could wrap.
    for (std::uint8_t i = 0; i < count; ++i) {
      std::uint8_t index = 0;
      if (!byte(index) || !value(depth)) return false;
    }
    return true;
  }
  bool skip(std::size_t count) {
    // Compared with what is left instead of adding to pos_, so a huge count cannot overflow the
    // sum.
    if (count > bytes_.size() - pos_) return false;
    pos_ += count;
    return true;
  }
  bool byte(std::uint8_t& out) {
    if (pos_ == bytes_.size()) return false;
    out = bytes_[pos_++];
    return true;
  }
  bool u32(std::uint32_t& out) {
    if (4 > bytes_.size() - pos_) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) out |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return true;
  }

  const std::vector<std::uint8_t>& bytes_;
  // Never passes bytes_.size(), which keeps the subtractions above from wrapping below zero.
  std::size_t pos_ = 0;
};
}  // namespace

// The first byte is checked because the walk alone would accept any value, not just a record. For
// example 8, 5, 1, 0, 0 is a record of type id 5 with one field, index 0, holding null: true. With
// one more byte the walk still succeeds, but atEnd makes the result false.
bool isWholeRecord(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes[0] != static_cast<std::uint8_t>(ValueTag::record)) return false;
  LayoutWalk walk(bytes);
  return walk.value(0) && walk.atEnd();
}

// Lowest byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
void BinaryWriter::writeU32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::writeU64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::writeTextBody(const std::string& text) {
  // The length goes into four bytes, so a longer text would be stored with a truncated length.
  if (text.size() > 0xFFFFFFFFu) throw FormatError("Text too long to store.");
  writeU32(static_cast<std::uint32_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void BinaryWriter::write(const Value& value) {
  const auto& s = value.storage();
  if (std::holds_alternative<std::monostate>(s)) {
    writeByte(static_cast<std::uint8_t>(ValueTag::null));
  } else if (const bool* b = std::get_if<bool>(&s)) {
    writeByte(static_cast<std::uint8_t>(*b ? ValueTag::boolTrue : ValueTag::boolFalse));
  } else if (const std::int64_t* i = std::get_if<std::int64_t>(&s)) {
    writeByte(static_cast<std::uint8_t>(ValueTag::integer));
    writeU64(static_cast<std::uint64_t>(*i));
  } else if (const double* d = std::get_if<double>(&s)) {
    writeByte(static_cast<std::uint8_t>(ValueTag::real));
    // The bit pattern is stored, so the number comes back exactly, without rounding through text.
    writeU64(std::bit_cast<std::uint64_t>(*d));
  } else if (const std::string* t = std::get_if<std::string>(&s)) {
    writeByte(static_cast<std::uint8_t>(ValueTag::text));
    writeTextBody(*t);
  } else if (const auto* list = std::get_if<std::vector<std::int64_t>>(&s)) {
    writeByte(static_cast<std::uint8_t>(ValueTag::intList));
    writeU32(static_cast<std::uint32_t>(list->size()));
    for (std::int64_t item : *list) writeU64(static_cast<std::uint64_t>(item));
  } else if (const auto* map = std::get_if<ValueMap>(&s)) {
    if (++depth_ > kMaxDepth) throw FormatError("Values nested too deeply.");
    writeByte(static_cast<std::uint8_t>(ValueTag::map));
    writeU32(static_cast<std::uint32_t>(map->size()));
    for (const auto& [key, item] : *map) {
      writeTextBody(key);
      write(item);
    }
    --depth_;
  } else if (const auto* record = std::get_if<RecordValue>(&s)) {
    // An absent object becomes a plain null and its type id is not kept, so it reads back as a
    // null value, not as an empty record.
    if (record->object == nullptr) {
      writeByte(static_cast<std::uint8_t>(ValueTag::null));
      return;
    }
    const TypeAdapterBase* adapter = registry_.find(record->typeId);
    if (adapter == nullptr) throw FormatError("No adapter for the record's type id.");
    writeRecordWith(*adapter, record->object.get());
  }
}

void BinaryWriter::writeRecordOf(std::type_index type, const void* record) {
  const TypeAdapterBase* adapter = registry_.find(type);
  if (adapter == nullptr) throw FormatError("No adapter registered for the record type.");
  writeRecordWith(*adapter, record);
}

// Writes only the tag and type id; the adapter adds the rest through this same writer. For
// isWholeRecord to accept the result, that must be a count byte followed by that many index and
// value pairs.
void BinaryWriter::writeRecordWith(const TypeAdapterBase& adapter, const void* record) {
  if (++depth_ > kMaxDepth) throw FormatError("Values nested too deeply.");
  writeByte(static_cast<std::uint8_t>(ValueTag::record));
  writeByte(adapter.typeId());
  adapter.writeObject(*this, record);
  --depth_;
}

void BinaryReader::need(std::size_t count) const {
  // pos_ moves only after a check here, so it stays within size_ and the difference cannot wrap.
  if (count > size_ - pos_) throw FormatError(kNotEnoughBytes);
}

std::uint8_t BinaryReader::readByte() {
  need(1);
  return data_[pos_++];
}

std::uint32_t BinaryReader::readU32() {
  need(4);
  std::uint32_t v = 0;
  // Each byte is widened before the shift, so the top one does not land in the sign bit of an int.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{data_[pos_ + i]} << (8 * i);
  pos_ += 4;
  return v;
}

std::uint64_t BinaryReader::readU64() {
  need(8);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{data_[pos_ + i]} << (8 * i);
  pos_ += 8;
  return v;
}

std::string BinaryReader::readTextBody() {
  const std::uint32_t length = readU32();
  // Checked before the string is built, so a damaged length fails here instead of causing a large
  // allocation.
  need(length);
  std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  return text;
}

Value BinaryReader::read() {
  const auto tag = static_cast<ValueTag>(readByte());
  switch (tag) {
    case ValueTag::null:
      return Value();
    case ValueTag::boolFalse:
      return Value(false);
    case ValueTag::boolTrue:
      return Value(true);
    case ValueTag::integer:
      return Value(static_cast<std::int64_t>(readU64()));
    case ValueTag::real:
      return Value(std::bit_cast<double>(readU64()));
    case ValueTag::text:
      return Value(readTextBody());
    case ValueTag::intList: {
      const std::uint32_t count = readU32();
      // Has to come before the vector is sized: a count of a thousand needs 8000 bytes left, or
      // nothing is allocated.
      need(std::size_t{count} * 8);
      std::vector<std::int64_t> list(count);
      for (auto& item : list) item = static_cast<std::int64_t>(readU64());
      return Value(std::move(list));
    }
    case ValueTag::map: {
      if (++depth_ > kMaxDepth) throw FormatError("Values nested too deeply.");
      const std::uint32_t count = readU32();
      ValueMap map;
      for (std::uint32_t i = 0; i < count; ++i) {
        // The key is read in a statement of its own because in an assignment the right side is
        // evaluated first, so a key read inside the brackets would take the value's bytes. A
        // repeated key keeps its last value.
        std::string key = readTextBody();
        map[std::move(key)] = read();
      }
      --depth_;
      return Value(std::move(map));
    }
    case ValueTag::record: {
      if (++depth_ > kMaxDepth) throw FormatError("Values nested too deeply.");
      const std::uint8_t typeId = readByte();
      const TypeAdapterBase* adapter = registry_.find(typeId);
      if (adapter == nullptr) {
        throw FormatError("Unknown type id " + std::to_string(typeId) + ".");
      }
      // The adapter reads the fields from this reader and must consume exactly those, since the
      // next value is read from wherever it stops.
      RecordValue record{typeId, adapter->readObject(*this)};
      --depth_;
      return Value(std::move(record));
    }
  }
  throw FormatError("Unknown value tag " + std::to_string(static_cast<int>(tag)) + ".");
}

FieldTable FieldTable::read(BinaryReader& reader) {
  FieldTable table;
  // Kept so that optionalRecord can compare a nested record's adapter with the type asked for.
  table.registry_ = &reader.registry();
  const std::uint8_t count = reader.readByte();
  for (std::uint8_t i = 0; i < count; ++i) {
    const std::uint8_t index = reader.readByte();
    table.fields_[index] = reader.read();
  }
  return table;
}

bool FieldTable::has(std::uint8_t index) const {
  const auto found = fields_.find(index);
  // A stored null counts as absent, so the optional getters return nothing for it instead of
  // reporting a wrong type.
  return found != fields_.end() && !found->second.isNull();
}

FormatError FieldTable::wrongType(std::uint8_t index, const char* what) {
  return FormatError("Field " + std::to_string(index) + " is missing or not a " + what + ".");
}

template <typename T>
const T& FieldTable::required(std::uint8_t index, const char* what) const {
  const auto found = fields_.find(index);
  if (found == fields_.end() || !found->second.is<T>()) throw wrongType(index, what);
  return found->second.as<T>();
}

const std::string& FieldTable::text(std::uint8_t index) const {
  return required<std::string>(index, "text");
}

std::int64_t FieldTable::integer(std::uint8_t index) const {
  return required<std::int64_t>(index, "integer");
}

double FieldTable::real(std::uint8_t index) const {
  return required<double>(index, "number");
}

bool FieldTable::boolean(std::uint8_t index) const {
  return required<bool>(index, "boolean");
}

const std::vector<std::int64_t>& FieldTable::intList(std::uint8_t index) const {
  return required<std::vector<std::int64_t>>(index, "list of integers");
}

std::optional<std::string> FieldTable::optionalText(std::uint8_t index) const {
  // Only absence is forgiven: a field that holds, say, an integer passes this check and makes
  // required throw.
  if (!has(index)) return std::nullopt;
  return required<std::string>(index, "text");
}

std::optional<ValueMap> FieldTable::optionalMap(std::uint8_t index) const {
  if (!has(index)) return std::nullopt;
  return required<ValueMap>(index, "map");
}

}  // namespace object_store
