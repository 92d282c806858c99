// Texts a record brings reach the screens bounded, whatever their length or script.
#include "quorvel/shared/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "quorvel/dashboard/models/drive_history_item.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"

namespace quorvel {
namespace {

const QString kEllipsis(QChar(0x2026));

TEST(DisplayText, ShortTextsStayLongOnesAreCutWithAnEllipsis) {
  struct Case {
    const char* name;
    std::string text;
    qsizetype limit;
    QString expected;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  const Case cases[] = {
      {"empty", "", 5, ""},
      {"shorter", "Fan", 5, "Fan"},
      {"exactly the limit", "Fan 1", 5, "Fan 1"},
      {"longer", "Fan drive", 5, "Fan d" + kEllipsis},
      {"multi-byte letters",
       "Stra\xC3\x9F"
       "enbahn",
       5, QString::fromUtf8("Stra\xC3\x9F") + kEllipsis},
      {"never half a pair", "ab" + emoji + emoji, 3, "ab" + kEllipsis},
      {"a whole pair fits", "ab" + emoji + emoji, 4, QString::fromUtf8("ab" + emoji) + kEllipsis},
      {"invalid bytes past the prefix", std::string(8, 'x') + "\xC3", 4, "xxxx" + kEllipsis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(boundedDisplayText(c.text, c.limit), c.expected);
    EXPECT_EQ(
        boundedDisplayText(QString::fromUtf8(c.text.data(), qsizetype(c.text.size())), c.limit),
        c.expected);
  }
  EXPECT_EQ(boundedPrefix(std::string("Fan drive"), 5), "Fan d");
  EXPECT_EQ(boundedPrefix("ab" + emoji, 3), "ab");
}

// What a field shows of a text and what is sent of it are cut by one rule: the same prefix,
// never more units than the limit, never half a character.
TEST(DisplayText, ShownAndSentPrefixesAreOneCut) {
  struct Case {
    const char* name;
    std::string text;
    int limit;
    std::size_t sentBytes;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string eszett = "\xC3\x9F";         // one unit, two bytes
  const std::string euro = "\xE2\x82\xAC";       // one unit, three bytes
  const Case cases[] = {
      {"within the limit", "Fan", 5, 3},
      {"ASCII cut", "Fan drive", 5, 5},
      {"two-byte letters", "Stra" + eszett + "enbahn", 5, 6},
      {"three-byte sign", euro + euro + "x", 2, 6},
      {"a pair left out whole", "ab" + emoji + emoji, 3, 2},
      {"a pair taken whole", "ab" + emoji + emoji, 4, 6},
      {"nothing", "abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sent = sendableText(c.text, c.limit);
    EXPECT_EQ(sent.size(), c.sentBytes);
    EXPECT_EQ(sent, c.text.substr(0, c.sentBytes));
    const QString shown = boundedPrefix(c.text, c.limit);
    EXPECT_EQ(shown, QString::fromStdString(sent));
    EXPECT_LE(shown.size(), c.limit);
  }
  // Malformed bytes decode to more units than they were counted as: what is shown still holds.
  EXPECT_LE(boundedPrefix(std::string("\xE2"
                                      "ABCD"),
                          2)
                .size(),
            2);
}

// An 8 MiB name, as a record may bring: what is shown of it is bounded.
TEST(DisplayText, AHugeRecordNameIsListedBounded) {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->name = std::string(8 << 20, 'n');
  const auto items = driveHistoryListItems({record});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name.size(), kDisplayTextLimit + 1);
  EXPECT_TRUE(items[0].name.endsWith(kEllipsis));
  EXPECT_EQ(boundedDisplayText(record->name).size(), kDisplayTextLimit + 1);
}

}  // namespace
}  // namespace quorvel
