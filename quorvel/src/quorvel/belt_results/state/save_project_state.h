// The save dialog's state: the name and description being edited, whether the design differs
// from the saved record, and where a save or copy request stands. Compared by value; the result
// states carry empty texts, so every saved state equals every other.
#pragma once

#include <string>

namespace quorvel {

struct SaveProjectState {
  enum class Kind {
    editing,       // SaveProjectState
    requested,     // SaveProjectRequestedState: a save or copy request is running
    saved,         // ProjectSavedState ("saveSuccess")
    unAuthorised,  // UnAuthorisedState ("unAuthorised"): the session was lost
    failed,        // the project was not saved; `message` says why
  };

  Kind kind = Kind::editing;
  std::string name;
  std::string description;
  bool isProjectDetailsUpdated = false;
  // Saved state: the service could not take the project, it is kept on this computer only and
  // uploaded by a later synchronisation.
  bool savedOnThisComputerOnly = false;
  // Failed state: what went wrong, for the user.
  std::string message;

  static SaveProjectState editing(std::string name, std::string description, bool updated) {
    return {Kind::editing, std::move(name), std::move(description), updated, false, {}};
  }
  static SaveProjectState requested(std::string name, std::string description) {
    return {Kind::requested, std::move(name), std::move(description), false, false, {}};
  }
  static SaveProjectState saved(bool onThisComputerOnly) {
    return {Kind::saved, {}, {}, false, onThisComputerOnly, {}};
  }
  static SaveProjectState unAuthorised() { return {Kind::unAuthorised, {}, {}, false, false, {}}; }
  // Keeps the texts, so the user can try again.
  static SaveProjectState failed(std::string name, std::string description, std::string message) {
    return {Kind::failed, std::move(name), std::move(description),
            false,        false,           std::move(message)};
  }

  bool operator==(const SaveProjectState&) const = default;
};

}  // namespace quorvel
