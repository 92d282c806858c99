#pragma once

#include <string>
#include <vector>

namespace quorvane {

// The program's arguments as UTF-8, program name excluded, in order. An argument that is not
// valid UTF-8 becomes an empty string in its place; no argument vector gives an empty list.
std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv);

// One argument as UTF-8: the text itself when it is valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), else an empty string. A null text gives an empty one.
std::string utf8FromArgument(const char* text);

}  // namespace quorvane
