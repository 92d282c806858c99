// The store's tagged value encoding (layout documented in the library's README).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "object_store/adapter_registry.h"
#include "object_store/store_error.h"
#include "object_store/value.h"

namespace object_store {

enum class ValueTag : std::uint8_t {
  null = 0,
  boolFalse = 1,
  boolTrue = 2,
  integer = 3,
  real = 4,
  text = 5,
  intList = 6,
  map = 7,
  record = 8,
};

class BinaryWriter {
 public:
  explicit BinaryWriter(const AdapterRegistry& registry) : registry_(registry) {}

  void writeByte(std::uint8_t byte) { bytes_.push_back(byte); }
  // One tagged value. A RecordValue is written through its type id's adapter.
  void write(const Value& value);
  // A nested record under its own type id, or null when absent.
  template <typename T>
  void writeRecord(const std::shared_ptr<T>& record) {
    if (!record) {
      write(Value());
    } else {
      writeRecordOf(typeid(T), record.get());
    }
  }
  void writeRecordOf(std::type_index type, const void* record);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void writeU32(std::uint32_t v);
  void writeU64(std::uint64_t v);
  void writeTextBody(const std::string& text);
  void writeRecordWith(const TypeAdapterBase& adapter, const void* record);

  const AdapterRegistry& registry_;
  std::vector<std::uint8_t> bytes_;
  int depth_ = 0;
};

class BinaryReader {
 public:
  BinaryReader(const std::uint8_t* data, std::size_t size, const AdapterRegistry& registry)
      : data_(data), size_(size), registry_(registry) {}
  BinaryReader(const std::vector<std::uint8_t>& bytes, const AdapterRegistry& registry)
      : BinaryReader(bytes.data(), bytes.size(), registry) {}

  // Throws FormatError "Not enough bytes available." past the end.
  std::uint8_t readByte();
  Value read();
  std::size_t remaining() const { return size_ - pos_; }
  const AdapterRegistry& registry() const { return registry_; }

 private:
  void need(std::size_t count) const;
  std::uint32_t readU32();
  std::uint64_t readU64();
  std::string readTextBody();

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  const AdapterRegistry& registry_;
  int depth_ = 0;
};

// The fields of one record as read: a count byte, then that many (index byte, value) pairs. A
// repeated index keeps its last value; the record picks the indices it knows.
class FieldTable {
 public:
  static FieldTable read(BinaryReader& reader);

  // Present and not null.
  bool has(std::uint8_t index) const;
  // Required fields: FormatError when missing, null or of another type.
  const std::string& text(std::uint8_t index) const;
  std::int64_t integer(std::uint8_t index) const;
  double real(std::uint8_t index) const;
  bool boolean(std::uint8_t index) const;
  const std::vector<std::int64_t>& intList(std::uint8_t index) const;
  // Optional fields: none when missing or null, FormatError when of another type.
  std::optional<std::string> optionalText(std::uint8_t index) const;
  std::optional<ValueMap> optionalMap(std::uint8_t index) const;
  template <typename T>
  std::shared_ptr<T> optionalRecord(std::uint8_t index) const {
    if (!has(index)) return nullptr;
    const Value& value = fields_.at(index);
    const TypeAdapterBase* adapter =
        value.is<RecordValue>() ? registry_->find(value.as<RecordValue>().typeId) : nullptr;
    if (adapter == nullptr || adapter->recordType() != std::type_index(typeid(T)) ||
        value.as<RecordValue>().object == nullptr) {
      throw wrongType(index, "record of its kind");
    }
    return std::static_pointer_cast<T>(value.as<RecordValue>().object);
  }

 private:
  template <typename T>
  const T& required(std::uint8_t index, const char* what) const;
  static FormatError wrongType(std::uint8_t index, const char* what);

  std::map<std::uint8_t, Value> fields_;
  const AdapterRegistry* registry_ = nullptr;
};

// True when the bytes are exactly one record as the store writes it (tag, type id, field table),
// read by its layout alone: nothing missing, nothing after it. A damaged file's record that stops
// early or runs on is told from one that reads, whatever adapters are registered.
bool isWholeRecord(const std::vector<std::uint8_t>& bytes);

}  // namespace object_store
