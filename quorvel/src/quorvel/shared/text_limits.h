// How much text the application's fields hold: one rule for the fields and for what is sent.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

// The characters (UTF-16 units, as a text field counts them) that a single-line text field holds
// unless it says otherwise; a saved project's name, as an edit takes it, among them.
inline constexpr int kTextFieldMaxLength = 300;
// The name field of the save and copy dialogs, which holds less than the shared default.
inline constexpr int kSaveNameMaxLength = 150;
// A saved project's description, wherever it is typed.
inline constexpr int kDescriptionMaxLength = 1000;

// The one rule for cutting a UTF-8 text to what a field holds: the bytes of its first `units`
// UTF-16 units (as a text field counts them), never half a character; a character that would
// cross the limit is left out whole. A byte that starts no character counts as one unit. Only
// the bytes of the prefix are read.
std::string_view utf16Prefix(std::string_view utf8, std::size_t units);

}  // namespace quorvel
