#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "vantro/binary_messenger.h"
#include "vantro/method_channel.h"

namespace quorvane::testing {

// Upper bound of every wait in the tests: reaching it is a failure, never a pass.
inline constexpr int kWaitBoundMs = 30000;

// Runs the event loop until `done` holds; false when the bound passed first.
bool waitUntil(const std::function<bool()>& done, int boundMs = kWaitBoundMs);

// Calls a method from the application end and waits for the reply; a missing reply within the
// bound comes back as an error with the code "test_timeout".
vantro::MethodReply callMethod(vantro::BinaryMessenger& appEnd, const std::string& channel,
                               const std::string& method,
                               const nlohmann::json& arguments = nullptr);

}  // namespace quorvane::testing
