// The tagged values a record's fields are written as.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace object_store {

class Value;
using ValueMap = std::map<std::string, Value>;

// A nested record as read back: its type id and the object its adapter made.
struct RecordValue {
  std::uint8_t typeId = 0;
  std::shared_ptr<void> object;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                               std::vector<std::int64_t>, ValueMap, RecordValue>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : storage_(v) {}
  Value(int v) : storage_(std::int64_t{v}) {}
  Value(std::int64_t v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(std::vector<std::int64_t> v) : storage_(std::move(v)) {}
  Value(ValueMap v) : storage_(std::move(v)) {}
  Value(RecordValue v) : storage_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(storage_);
  }
  template <typename T>
  const T& as() const {
    return std::get<T>(storage_);
  }
  const Storage& storage() const { return storage_; }

  // Nested records compare by identity of the object; everything else by value.
  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage storage_;
};

inline bool operator==(const RecordValue& a, const RecordValue& b) {
  return a.typeId == b.typeId && a.object == b.object;
}
inline bool operator==(const Value& a, const Value& b) {
  return a.storage_ == b.storage_;
}

}  // namespace object_store
