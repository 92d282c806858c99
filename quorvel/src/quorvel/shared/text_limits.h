// How much text the application's fields hold: one rule for the fields and for what is sent.
#pragma once

namespace quorvel {

// The characters (UTF-16 units, as a text field counts them) that a single-line text field holds
// unless it says otherwise; a saved project's name, as an edit takes it, among them.
inline constexpr int kTextFieldMaxLength = 300;

}  // namespace quorvel
