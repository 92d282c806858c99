// Small record types and adapters for the store's own tests.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "object_store/binary_io.h"
#include "object_store/database.h"
#include "object_store/stored_object.h"
#include "object_store/type_adapter.h"

namespace object_store_test {

struct Tag {
  std::string label;
  bool operator==(const Tag&) const = default;
};

struct Note : object_store::StoredObject {
  std::string title;
  std::int64_t count = 0;
  std::shared_ptr<Tag> tag;
};

class TagAdapter : public object_store::TypeAdapter<Tag> {
 public:
  std::uint8_t typeId() const override { return 11; }
  std::shared_ptr<Tag> read(object_store::BinaryReader& reader) const override {
    const auto fields = object_store::FieldTable::read(reader);
    return std::make_shared<Tag>(Tag{fields.text(0)});
  }
  void write(object_store::BinaryWriter& writer, const Tag& tag) const override {
    // A record body is a field count, then that many pairs of field index and value, which is what
    // FieldTable::read takes apart.
    writer.writeByte(1);
    writer.writeByte(0);
    writer.write(tag.label);
  }
};

class NoteAdapter : public object_store::TypeAdapter<Note> {
 public:
  std::uint8_t typeId() const override { return 10; }
  std::shared_ptr<Note> read(object_store::BinaryReader& reader) const override {
    const auto fields = object_store::FieldTable::read(reader);
    auto note = std::make_shared<Note>();
    note->title = fields.text(0);
    note->count = fields.integer(1);
    note->tag = fields.optionalRecord<Tag>(2);
    return note;
  }
  void write(object_store::BinaryWriter& writer, const Note& note) const override {
    // Must equal the number of index and value pairs below. A new field needs this count raised
    // and the same index used in `read`, which looks fields up by index.
    writer.writeByte(3);
    writer.writeByte(0);
    writer.write(note.title);
    writer.writeByte(1);
    writer.write(note.count);
    writer.writeByte(2);
    // A tag that is present goes out as a nested record under its own type id, so TagAdapter has
    // to be registered too.
    writer.writeRecord(note.tag);
  }
};

// An empty `tag` leaves the note's pointer null, so a Tag with an empty label cannot be made here.
inline std::shared_ptr<Note> makeNote(std::string title, std::int64_t count, std::string tag = "") {
  auto note = std::make_shared<Note>();
  note->title = std::move(title);
  note->count = count;
  if (!tag.empty()) note->tag = std::make_shared<Tag>(Tag{std::move(tag)});
  return note;
}

inline void registerTestAdapters(object_store::Database& db) {
  db.registerAdapter(std::make_shared<NoteAdapter>());
  db.registerAdapter(std::make_shared<TagAdapter>());
}

// A fresh folder under the system's temporary folder (or `under`), removed at the end of the test.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (under / "qvstore-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // With an error code, remove_all reports file system errors there instead of throwing, which
    // out of a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace object_store_test
