/*
 * Table-driven checks of the rules a numeric design field applies to its text, and of the speed
 * windows for a standard motor. Text goes through an edit filter while it is typed, through a
 * paste function that takes or refuses it whole, through normalisation when the field loses focus,
 * and finally through parsing to a number. Each step is tested alone on literal texts, with no
 * widget and no shared state.
 */
#include "quorvel/drive_design/models/numeric_input.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(NumericInput, EditFilter) {
  struct Case {
    const char* previous;
    const char* proposed;
    const char* kept;
  };
  // Ten characters is the limit for typed text, but normalisation may write more, as in
  // 1234567890.0 with twelve. Such a text may shrink to eleven characters, yet a thirteenth is
  // dropped.
  for (const Case& c : {
           Case{"1", "1,5", "15"},
           Case{"12.5", "12.5.", "12.5"},
           Case{"", "a1b.2", "1.2"},
           Case{"123456789", "12345678901", "1234567890"},
           Case{"1234567890", "12345678901", "1234567890"},
           Case{"12", "", ""},
           Case{"", ".", "."},
           Case{"", "-5", "5"},
           // A longer text the program wrote is shortened as asked, never lengthened.
           Case{"1234567890.0", "1234567890.", "1234567890."},
           Case{"1234567890.0", "234567890.0", "234567890.0"},
           Case{"1234567890.0", "1234567890.05", "1234567890.0"},
       }) {
    EXPECT_EQ(filterNumericEdit(c.previous, c.proposed), QString(c.kept)) << c.proposed;
  }
}

// A paste is taken whole or refused with its reason; the field keeps its text.
TEST(NumericInput, PasteIsTakenWholeOrRefused) {
  struct Case {
    const char* text;
    int selectionStart;
    int selectionLength;
    const char* pasted;
    const char* result;  // the text after the paste; the old text when refused
    int cursor;
    const char* refusal;  // empty when taken
  };
  const char* characters = "Paste refused: only digits and one decimal point fit here";
  const char* points = "Paste refused: a number has one decimal point at most";
  const char* length = "Paste refused: this field holds at most 10 characters";
  for (const Case& c : {
           Case{"", 0, 0, "12.5", "12.5", 4, ""},
           Case{"10", 2, 0, "0.5", "100.5", 5, ""},
           Case{"1750", 1, 2, "2", "120", 2, ""},     // over a selection
           Case{"", 0, 0, " 125\n", "125", 3, ""},    // white space around it is no part of it
           Case{"1,750", 5, 0, "5", "17505", 5, ""},  // a shown separator goes, as on a key
           Case{"", 0, 0, "12,5", "", 0, characters},
           Case{"", 0, 0, "1.750,5", "", 0, characters},
           Case{"", 0, 0, "1e308", "", 0, characters},
           Case{"", 0, 0, "-5", "", 0, characters},
           Case{"8", 1, 0, "1 000", "8", 1, characters},
           Case{"12.5", 4, 0, ".5", "12.5", 4, points},
           Case{"", 0, 0, "12345678901", "", 0, length},
           Case{"123456", 6, 0, "78901", "123456", 6, length},
           Case{"123456", 0, 6, "1234567890", "1234567890", 10, ""},
       }) {
    // Limits apply to the joined text once the selection is gone: six selected digits can give way
    // to ten. The cursor ends behind the pasted part, counted after separators are dropped, so
    // 1,750 plus 5 puts it at 5.
    const NumericPaste paste =
        applyNumericPaste(c.text, c.selectionStart, c.selectionLength, QString(c.pasted));
    EXPECT_EQ(paste.text, QString(c.result)) << c.pasted;
    EXPECT_EQ(paste.cursor, c.cursor) << c.pasted;
    EXPECT_EQ(paste.refusal, QString(c.refusal)) << c.pasted;
  }
}

TEST(NumericInput, NormalisationOnFocusLoss) {
  struct Case {
    const char* text;
    const char* normalised;
  };
  // Whole numbers gain .0 and lose leading zeros; texts with no digits, a leading point or a
  // separator stay untouched.
  for (const Case& c :
       {Case{"12", "12.0"}, Case{"12.", "12.0"}, Case{"0012", "12.0"}, Case{"0", "0.0"},
        Case{"12.5", "12.5"}, Case{".5", ".5"}, Case{"", ""}, Case{".", "."},
        Case{"1234567890", "1234567890.0"}, Case{"1,750", "1,750"}}) {
    EXPECT_EQ(normaliseDecimal(c.text), QString(c.normalised)) << c.text;
  }
}

TEST(NumericInput, TextsThatAreNoNumberSendNoValue) {
  EXPECT_FALSE(parseFieldNumber(""));
  EXPECT_FALSE(parseFieldNumber("."));
  EXPECT_FALSE(parseFieldNumber("1,750"));
  EXPECT_EQ(parseFieldNumber("12.0"), 12.0);
  EXPECT_EQ(parseFieldNumber(".5"), 0.5);
}

}  // namespace
}  // namespace quorvel

#include "quorvel/drive_design/models/proceed_checks.h"

namespace quorvel {
namespace {

TEST(ProceedChecks, MotorSpeedWindowsIncludeTheirBounds) {
  // The bounds belong to the windows 850 to 900, 1140 to 1200, 1725 to 1800 and 3450 to 3600.
  for (double rpm : {850.0, 900.0, 1140.0, 1200.0, 1725.0, 1750.0, 1800.0, 3450.0, 3600.0}) {
    EXPECT_TRUE(isStandardMotorSpeed(rpm)) << rpm;
  }
  // One rpm outside each bound already fails, as do zero and a negative speed.
  for (double rpm : {849.0, 901.0, 1139.0, 1201.0, 1724.0, 1801.0, 3449.0, 3601.0, 0.0, -900.0}) {
    EXPECT_FALSE(isStandardMotorSpeed(rpm)) << rpm;
  }
}

}  // namespace
}  // namespace quorvel
