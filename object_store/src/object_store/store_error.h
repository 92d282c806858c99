// Failures of the object store. Messages never carry key material or record contents.
#pragma once

#include <stdexcept>
#include <string>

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
  };
  // What an io failure comes from, for a message in plain words.
  enum class IoCause {
    other,     // a file that cannot be opened (a link, a missing folder, ...)
    noRoom,    // the disk (or the user's quota) is full
    readOnly,  // the folder or file cannot be written
    busy,      // another process holds the file longer than the store waits
  };

  StoreError(Kind kind, const std::string& message, IoCause cause = IoCause::other)
      : std::runtime_error(message), kind_(kind), cause_(cause) {}
  Kind kind() const { return kind_; }
  // Meaningful for io failures only.
  IoCause ioCause() const { return cause_; }

 private:
  Kind kind_;
  IoCause cause_;
};

}  // namespace object_store
