// The fields of a stored record kind as one list: each field's index in the stored layout and the
// member that holds it. The kind's adapter reads and writes from that list, in its order, so
// reading and writing cannot disagree about a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "object_store/binary_io.h"
#include "object_store/value.h"

namespace quorvel {

template <class Record>
struct RecordField {
  std::uint8_t index;
  std::variant<bool Record::*, int Record::*, double Record::*, std::string Record::*,
               std::optional<std::string> Record::*>
      member;
};

namespace record_fields {

inline void take(const object_store::FieldTable& f, std::uint8_t index, bool& value) {
  value = f.boolean(index);
}
inline void take(const object_store::FieldTable& f, std::uint8_t index, int& value) {
  value = static_cast<int>(f.integer(index));
}
inline void take(const object_store::FieldTable& f, std::uint8_t index, double& value) {
  value = f.real(index);
}
inline void take(const object_store::FieldTable& f, std::uint8_t index, std::string& value) {
  value = f.text(index);
}
inline void take(const object_store::FieldTable& f, std::uint8_t index,
                 std::optional<std::string>& value) {
  value = f.optionalText(index);
}

inline object_store::Value stored(bool value) {
  return value;
}
inline object_store::Value stored(int value) {
  return std::int64_t{value};
}
inline object_store::Value stored(double value) {
  return value;
}
inline object_store::Value stored(const std::string& value) {
  return value;
}
// An absent text is stored as null.
inline object_store::Value stored(const std::optional<std::string>& value) {
  return value ? object_store::Value(*value) : object_store::Value();
}

}  // namespace record_fields

// Each listed field of `record` from the fields read (a required one missing or mistyped throws
// object_store's FormatError, the first in list order).
template <class Record, std::size_t N>
void readFields(const object_store::FieldTable& f, Record& record,
                const RecordField<Record> (&fields)[N]) {
  for (const RecordField<Record>& field : fields) {
    std::visit([&](auto member) { record_fields::take(f, field.index, record.*member); },
               field.member);
  }
}

// The field count, then each listed field's index and value.
template <class Record, std::size_t N>
void writeFields(object_store::BinaryWriter& writer, const Record& record,
                 const RecordField<Record> (&fields)[N]) {
  static_assert(N < 256, "a field count is one byte");
  writer.writeByte(static_cast<std::uint8_t>(N));
  for (const RecordField<Record>& field : fields) {
    writer.writeByte(field.index);
    std::visit([&](auto member) { writer.write(record_fields::stored(record.*member)); },
               field.member);
  }
}

}  // namespace quorvel
