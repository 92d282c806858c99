// Failures of the object store. Messages never carry key material or record contents.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace object_store {

// Bytes that cannot be read as a value or a record: truncated input, an unknown tag or type id,
// a missing or mistyped field.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StoreError : public std::runtime_error {
 public:
  enum class Kind {
    // The caller asked for something the store cannot do (bad box name, key of the wrong size,
    // a box opened as another record type, an object stored under two keys, a closed box).
    invalidArgument,
    // The box file exists but the given key does not open it (wrong key, or a key was given for
    // a plain box or none for an encrypted one). The file is left untouched.
    undecryptable,
    // The box file or one of its records fails its integrity check or cannot be read. The file
    // is left untouched.
    damaged,
    // The disk or the database engine failed (disk full, a folder that cannot be written, a
    // lock another process holds, a file that cannot be opened). Never damage: the file is left
    // as it was and opens again once the disk is well.
    io,
    // Reading what a damaged box file still holds took more rows, memory or time than a recovery
    // is given (a file whose pages point round in circles, say). Nothing was moved or changed.
    beyondBounds,
  };
  // What an io failure comes from, for a message in plain words.
  enum class IoCause {
    other,       // a file that cannot be opened (a link, a missing folder, ...)
    noRoom,      // the disk (or the user's quota) is full
    readOnly,    // the folder or file cannot be written
    busy,        // another process holds the file longer than the store waits
    link,        // the box file or a file beside it is a symbolic link, which is never opened
    othersFile,  // the box file or a file beside it belongs to another user and cannot be written
  };

  StoreError(Kind kind, const std::string& message, IoCause cause = IoCause::other,
             std::string file = {})
      : std::runtime_error(message), kind_(kind), cause_(cause), file_(std::move(file)) {}
  Kind kind() const { return kind_; }
  // Meaningful for io failures only.
  IoCause ioCause() const { return cause_; }
  // The name (in the box's folder) of the file the failure is about, where one is known: the
  // link, the file of another user, the box that could not be salvaged.
  const std::string& file() const { return file_; }

 private:
  Kind kind_;
  IoCause cause_;
  std::string file_;
};

}  // namespace object_store
