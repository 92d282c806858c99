// Requests check themselves before anything is sent: isValid() gives true or throws
// InvalidRequestException naming the request class and what is missing.
#pragma once

#include <concepts>

#include "vyrd/errors/errors.h"

namespace vyrd {

template <typename R>
concept Request = requires(const R& request) {
  { request.isValid() } -> std::same_as<bool>;
};

// Throws the validity failure of a request class when the condition holds.
inline void failIf(bool failed, const char* thrower, const char* message) {
  if (failed) throw InvalidRequestException(thrower, message);
}

}  // namespace vyrd
