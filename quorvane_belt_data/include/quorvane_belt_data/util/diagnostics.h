#pragma once

// Every diagnostic line of the library goes through one settable sink, so a caller (the
// calculation driver, the application) can collect them instead of capturing stderr.

#include <functional>
#include <string_view>

namespace quorvane::diagnostics {

// Receives one line, without its trailing newline.
using Sink = std::function<void(std::string_view)>;

// Replaces the sink; an empty sink restores the default, which writes the line and a newline
// to stderr. Safe to call while other threads print. A sink must not call print itself.
void setSink(Sink sink);

// Hands one line to the current sink. Thread-safe: lines are delivered whole, one at a time.
void print(std::string_view line);

}  // namespace quorvane::diagnostics
