#include "quorvane_belt_data/models/text_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using TextRows = std::vector<std::string>;

// Lists as the catalogues hold them, and the shapes that break a packed layout: no element,
// empty elements (first, inner, last), texts past the short-string size, a NUL inside a text
// and a long list.
std::vector<TextRows> sampleLists() {
  TextRows many;
  for (int i = 0; i < 300; ++i) many.push_back(std::to_string(i * 7) + ".5");
  return {
      {},
      {""},
      {"", "", ""},
      {"12.5"},
      {"", "8M", ""},
      {"Narrow section wedge belt, cogged", "x", "another text well past sixteen"},
      {std::string("a\0b", 3), "c"},
      {"Ø 12 mm", "Größe"},
      many,
  };
}

TEST(TextListTest, ReadsBackEveryTextAsTheVectorItWasMadeFrom) {
  for (const TextRows& texts : sampleLists()) {
    SCOPED_TRACE(::testing::PrintToString(texts));
    const TextList list(texts);
    ASSERT_EQ(list.size(), texts.size());
    EXPECT_EQ(list.empty(), texts.empty());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(list[i], texts[i]);
      EXPECT_EQ(list.view(i), texts[i]);
      EXPECT_EQ(list.at(i), texts[i]);
    }
    TextRows iterated;
    for (const std::string& text : list) iterated.push_back(text);
    EXPECT_EQ(iterated, texts);
    EXPECT_EQ(list.texts(), texts);
    EXPECT_TRUE(list == texts);
    EXPECT_EQ(static_cast<std::size_t>(list.end() - list.begin()), texts.size());

    std::vector<std::string_view> views(texts.begin(), texts.end());
    EXPECT_EQ(TextList::fromViews(views.data(), views.size()), list);
  }
}

TEST(TextListTest, EqualityComparesTheTextsNotOnlyTheirCharacters) {
  // Same characters, other boundaries: the offsets must take part in the comparison.
  EXPECT_NE(TextList({"ab", "c"}), TextList({"a", "bc"}));
  EXPECT_NE(TextList({"abc"}), TextList({"abc", ""}));
  EXPECT_NE(TextList({""}), TextList());
  EXPECT_FALSE(TextList({"a", "bc"}) == (TextRows{"ab", "c"}));
  EXPECT_EQ(TextList({"a", "bc"}), TextList(TextRows{"a", "bc"}));
  EXPECT_EQ(TextList(), TextList(TextRows{}));
}

TEST(TextListTest, CopiesAreIndependentAndMovesLeaveAnEmptyList) {
  TextList original({"10", "a text longer than sixteen characters"});
  TextList copy = original;
  original.push_back("20");
  EXPECT_EQ(copy, (TextRows{"10", "a text longer than sixteen characters"}));
  EXPECT_EQ(original, (TextRows{"10", "a text longer than sixteen characters", "20"}));

  TextList assigned;
  assigned = copy;
  assigned = assigned;  // self-assignment keeps the texts
  EXPECT_EQ(assigned, copy);

  TextList moved = std::move(copy);
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
}

TEST(TextListTest, EditsMatchTheSameEditsOfAVector) {
  for (const TextRows& texts : sampleLists()) {
    SCOPED_TRACE(::testing::PrintToString(texts));
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, texts.size() + 2}) {
      TextList list(texts);
      TextRows expected = texts;
      list.resize(size);
      expected.resize(size);
      EXPECT_EQ(list, expected);
      list.push_back("new");
      expected.push_back("new");
      EXPECT_EQ(list, expected);
      list.assign(size, "2.5");
      expected.assign(size, "2.5");
      EXPECT_EQ(list, expected);
    }
    TextList cleared(texts);
    cleared.clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(cleared, TextList());
  }
}

TEST(TextListTest, AtPastTheEndThrows) {
  const TextList list({"a", "b"});
  EXPECT_THROW(list.at(2), std::out_of_range);
  EXPECT_THROW(TextList().at(0), std::out_of_range);
}

TEST(TextListTest, PrintsItsTexts) {
  std::ostringstream out;
  out << TextList({"12", ""});
  EXPECT_EQ(out.str(), "[\"12\", \"\"]");
}

}  // namespace
}  // namespace quorvane
