// What the holders of the password forms share: the message of a password that fails the
// strength rule, and the edit of one field of the form's state.
#pragma once

#include <utility>

namespace quorvel::password_form {

inline constexpr const char* kWeakPasswordMessage =
    "Include a number, a symbol, an uppercase and a lowercase letter with at least 10 characters";

// `state` (the holder's plain copy of its current state) with one field set.
template <typename State, typename Field, typename Value>
State withField(State state, Field State::*field, Value&& value) {
  state.*field = std::forward<Value>(value);
  return state;
}

}  // namespace quorvel::password_form
