// The saved-project store's failures as the history state can show them.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// A failure the history state can show as it is: the message names what went wrong for the user
// and never carries the key.
class DriveHistoryStoreError : public std::runtime_error {
 public:
  enum class Kind {
    // The account's key text is not 32 bytes of URL-safe Base64.
    invalidKey,
    // The box exists but the account's key does not open it.
    undecryptable,
    // The box file or a record in it fails its integrity check.
    damaged,
    // The stored "last_sync_timestamp" is not an integer text.
    invalidTimestamp,
    // Anything else the store reports.
    storage,
  };
  // What keeps a storage failure's disk from taking a write: the words of a failure depend on
  // what the user was doing (a synchronisation that stored part of what it brought, an open).
  enum class DiskFault {
    none,
    noRoom,    // the disk or quota is full
    readOnly,  // Documents cannot be written
    busy,      // another program holds the file
  };
  DriveHistoryStoreError(Kind kind, const std::string& message,
                         DiskFault diskFault = DiskFault::none)
      : std::runtime_error(message), kind_(kind), diskFault_(diskFault) {}
  Kind kind() const { return kind_; }
  DiskFault diskFault() const { return diskFault_; }

 private:
  Kind kind_;
  DiskFault diskFault_;
};

}  // namespace quorvel
