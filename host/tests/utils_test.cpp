#include "quorvel_host/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

struct ArgumentCase {
  const char* name;
  std::vector<const char*> argv;
  std::vector<std::string> expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineArgumentsTest, ConvertsAfterTheProgramName) {
  const ArgumentCase& c = GetParam();
  EXPECT_EQ(commandLineArgumentsUtf8(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArgumentsTest,
    ::testing::Values(
        ArgumentCase{"ProgramNameOnly", {"quorvel"}, {}},
        ArgumentCase{"OrderKept", {"quorvel", "a", "b"}, {"a", "b"}},
        ArgumentCase{"EmptyArgumentKept", {"quorvel", "", "x"}, {"", "x"}},
        ArgumentCase{"MultiByteText",
                     {"quorvel",
                      "Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x9C\x93 \xF0\x9F\x98\x80"},
                     {"Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x9C\x93 \xF0\x9F\x98\x80"}},
        ArgumentCase{"InvalidByteBecomesEmpty", {"quorvel", "a", "\xFF", "b"}, {"a", "", "b"}},
        ArgumentCase{"OverlongFormBecomesEmpty", {"quorvel", "\xC0\xAF"}, {""}},
        ArgumentCase{"SurrogateBecomesEmpty", {"quorvel", "\xED\xA0\x80"}, {""}},
        ArgumentCase{"BeyondUnicodeBecomesEmpty", {"quorvel", "\xF4\x90\x80\x80"}, {""}},
        ArgumentCase{"TruncatedSequenceBecomesEmpty", {"quorvel", "ok", "\xE2\x9C"}, {"ok", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineArgumentsTest, NoArgumentVectorGivesEmptyList) {
  EXPECT_TRUE(commandLineArgumentsUtf8(0, nullptr).empty());
  const char* argv[] = {"quorvel", "a"};
  EXPECT_TRUE(commandLineArgumentsUtf8(0, argv).empty());
}

TEST(CommandLineArgumentsTest, NullArgumentBecomesEmpty) {
  const char* argv[] = {"quorvel", nullptr, "b"};
  EXPECT_EQ(commandLineArgumentsUtf8(3, argv), (std::vector<std::string>{"", "b"}));
}

}  // namespace
}  // namespace quorvane
