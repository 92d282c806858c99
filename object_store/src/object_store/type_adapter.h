// Adapters turn one record type into bytes and back; each has a fixed type id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace object_store {

class BinaryReader;
class BinaryWriter;

class TypeAdapterBase {
 public:
  virtual ~TypeAdapterBase() = default;
  virtual std::uint8_t typeId() const = 0;
  virtual std::type_index recordType() const = 0;
  virtual std::shared_ptr<void> readObject(BinaryReader& reader) const = 0;
  virtual void writeObject(BinaryWriter& writer, const void* object) const = 0;

  // Two adapters are equal when they are of the same class; the hash is the type id's.
  bool operator==(const TypeAdapterBase& other) const { return typeid(*this) == typeid(other); }
  std::size_t hash() const { return std::hash<int>{}(typeId()); }
};

template <typename T>
class TypeAdapter : public TypeAdapterBase {
 public:
  using Record = T;
  virtual std::shared_ptr<T> read(BinaryReader& reader) const = 0;
  virtual void write(BinaryWriter& writer, const T& record) const = 0;

  std::type_index recordType() const final { return typeid(T); }
  std::shared_ptr<void> readObject(BinaryReader& reader) const final { return read(reader); }
  void writeObject(BinaryWriter& writer, const void* object) const final {
    write(writer, *static_cast<const T*>(object));
  }
};

}  // namespace object_store
