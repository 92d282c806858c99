#include "quorvane_belt_data/models/catalogue_stream_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <typeinfo>

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/text_lanes.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

// The lane scans of the token reader answer as their scalar reference for every byte value at
// every place of the window, over a filler each scan passes and over one it stops at.
TEST(TextLanes, LaneScansAnswerAsTheScalarReference) {
  struct Scan {
    const char* name;
    unsigned (*lanes)(const char*);
    unsigned (*scalar)(const char*);
    char passes;  // a byte the scan runs over
  };
  const Scan scans[] = {
      {"firstNonBlank", TextLanes::firstNonBlank, TextLanes::firstNonBlankScalar, ' '},
      {"firstStringStop", TextLanes::firstStringStop, TextLanes::firstStringStopScalar, 'a'},
  };
  for (const Scan& scan : scans) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < TextLanes::kLane; ++at) {
        for (const char after : {scan.passes, '"', '\t', static_cast<char>(0xC3)}) {
          char window[TextLanes::kLane];
          std::fill(window, window + at, scan.passes);
          window[at] = static_cast<char>(value);
          std::fill(window + at + 1, window + TextLanes::kLane, after);
          ASSERT_EQ(scan.lanes(window), scan.scalar(window))
              << scan.name << " byte " << value << " at " << at << " then " << int(after);
        }
      }
    }
  }
  // The reference itself.
  EXPECT_EQ(TextLanes::firstNonBlankScalar(" \t\r\n  x               "), 6u);
  EXPECT_EQ(TextLanes::firstNonBlankScalar("                 "), 16u);
  EXPECT_EQ(TextLanes::firstStringStopScalar("plain text\"more "), 10u);
  EXPECT_EQ(TextLanes::firstStringStopScalar("caf\xC3\xA9 au lait   "), 3u);
  EXPECT_EQ(TextLanes::firstStringStopScalar("sixteen letters!"), 16u);
}

// `text` with one to three small changes at random places: a character replaced, a few erased,
// one inserted or (with `kinds` 4) a short run of the text copied elsewhere.
std::string damaged(std::string text, std::mt19937& random, std::size_t kinds) {
  const std::string alphabet = "{}[],:\"\\-+0123456789.eEtfnul \n\xC3\xA9\x80";
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::size_t changes = 1 + below(3);
  for (std::size_t change = 0; change < changes && !text.empty(); ++change) {
    const std::size_t at = below(text.size());
    switch (below(kinds)) {
      case 0:
        text[at] = alphabet[below(alphabet.size())];
        break;
      case 1:
        text.erase(at, 1 + below(3));
        break;
      case 2:
        text.insert(at, 1, alphabet[below(alphabet.size())]);
        break;
      default:
        text.insert(at, text.substr(below(text.size()), 1 + below(12)));
        break;
    }
  }
  return text;
}

// What a reader made of a text: the data, or the kind and text of its error.
struct Outcome {
  bool failed = false;
  std::string errorKind;
  std::string message;
};

template <class Data>
Outcome outcome(const std::function<Data()>& read, Data& data) {
  try {
    data = read();
    return {};
  } catch (const CatalogueFormatError& error) {
    return {true, "format", error.what()};
  } catch (const CatalogueTypeError& error) {
    return {true, "type", error.what()};
  } catch (const std::exception& error) {
    return {true, typeid(error).name(), error.what()};
  }
}

// The streaming reader must read exactly what parsing the whole file and reading its tables
// gives: equal rows, or the same error.
template <class Data>
void expectSameAsTree(const std::string& text, Data (*stream)(std::string_view),
                      const std::string& label) {
  Data streamed;
  Data fromTree;
  const Outcome a = outcome<Data>([&] { return stream(text); }, streamed);
  const Outcome b =
      outcome<Data>([&] { return Data::fromJson(CatalogueCells::parseFile(text)); }, fromTree);
  EXPECT_EQ(a.failed, b.failed) << label << ": " << a.message << " / " << b.message;
  EXPECT_EQ(a.errorKind, b.errorKind) << label;
  EXPECT_EQ(a.message, b.message) << label;
  if (!a.failed && !b.failed) {
    EXPECT_TRUE(streamed == fromTree) << label;
  }
}

void expectAllReadersSameAsTree(const std::string& text, const std::string& label) {
  expectSameAsTree<VBeltData>(text, vBeltDataFromJson, label + " (V-belt)");
  expectSameAsTree<SyncBeltData>(text, syncBeltDataFromJson, label + " (synchronous)");
  expectSameAsTree<ShaftData>(text, shaftDataFromJson, label + " (shaft)");
}

TEST(CatalogueStreamReaderTest, SampleCataloguesReadAsFromTheTree) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  for (FileType type : allFileTypes) {
    EncryptedFileProvider file;
    file.loadContent(CatalogueRelease::assetKey(type));
    const std::string text = file.takeContents(test_support::sampleCatalogueKey(),
                                               CatalogueRelease::initialisationVector(type));
    if (type == FileType::dravik || type == FileType::ostrel) {
      expectSameAsTree<VBeltData>(text, vBeltDataFromJson, toString(type));
    } else if (type == FileType::shaft) {
      expectSameAsTree<ShaftData>(text, shaftDataFromJson, toString(type));
    } else {
      expectSameAsTree<SyncBeltData>(text, syncBeltDataFromJson, toString(type));
    }
  }
}

// The sample catalogues are read by the token reader itself, not left to the general reader;
// a row with a nested value is left to it.
TEST(CatalogueStreamReaderTest, TokenReaderTakesTheSampleCataloguesButNotNestedCells) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  for (FileType type : allFileTypes) {
    EncryptedFileProvider file;
    file.loadContent(CatalogueRelease::assetKey(type));
    const std::string text = file.takeContents(test_support::sampleCatalogueKey(),
                                               CatalogueRelease::initialisationVector(type));
    std::vector<StandardStockSize> stock;
    std::vector<RecommendedPulleyDiameter> pulleys;
    std::vector<TaperLocksFit> fits;
    CatalogueStreamReader reader;
    reader.table("STANDARDSTOCKSIZES", stock);
    reader.table("RECOMMENDEDPULLEYDIAMETERS", pulleys);
    reader.table("TAPERLOCKSFIT", fits);
    reader.read(text);
    EXPECT_TRUE(reader.readByTokens()) << toString(type);
    EXPECT_FALSE(stock.empty() && fits.empty()) << toString(type);
  }
  std::vector<StandardStockSize> stock;
  CatalogueStreamReader reader;
  reader.table("STANDARDSTOCKSIZES", stock);
  reader.read(R"j({"STANDARDSTOCKSIZES": [{"SAP": [[1]]}, {"SAP": "2"}]})j");
  EXPECT_FALSE(reader.readByTokens());
  ASSERT_EQ(stock.size(), 2u);
  EXPECT_EQ(stock[0].sap, std::vector<std::string>{"[1]"});
  EXPECT_EQ(stock[1].sap, std::vector<std::string>{"2"});
}

// Small damage anywhere in a file: changed, lost, added or repeated bytes. Whatever the token
// reader takes must read as the tree does, and whatever it leaves must fail or read as the tree.
TEST(CatalogueStreamReaderTest, DamagedTextsReadAndFailAsFromTheTree) {
  const std::string seed =
      R"j({"BASICSECTIONDATA": [{"Section": "A\u00e9\"", "Pitch [mm]": "5.08"}, {"Section": "B"}],
 "STANDARDSTOCKSIZES": [{"Section": "A", "Standard belt pitch length [mm]": 1250,
   "Standard belt datum length [mm]": -0.5e1, "SAP": [12, "x", true, null],
   "Belt Width[mm]": ["10", "15"], "List Price (USD)": [4.5, "7"]}],
 "OTHER": {"k": [1, [2, {"z": "\ud83d\ude00"}]]},
 "RECOMMENDEDPULLEYDIAMETERS": [{"Section": "A", "Number of teeth": [], "Belt width [mm]": 9,
   "Flange diameter [mm]": ["40"], "Weight[Kg]": false}],
 "TAPERLOCKSFIT": [{"Nominal taper-lock bush fit": "1008", "Shaft diameter range min. fit for TL bush [mm]": "9"}]}
)j";
  std::mt19937 random(20261215);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = damaged(seed, random, 4);
    expectAllReadersSameAsTree(text, "damaged text " + std::to_string(round));
    if (::testing::Test::HasFailure()) break;  // one case tells enough
  }
}

std::string nested(int levels, const std::string& inner) {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(CatalogueStreamReaderTest, OddAndBrokenFilesReadAndFailAsFromTheTree) {
  const std::string deep64 = nested(62, "1");  // inside the file object and a row member
  const std::string deep65 = nested(64, "1");
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty object", "{}"},
      {"empty text", ""},
      {"blanks", "  \n"},
      {"not JSON", "Section"},
      {"truncated", R"j({"STANDARDSTOCKSIZES": [{"Section": "A")j"},
      {"trailing text", R"j({} x)j"},
      {"top-level array", R"j([{"STANDARDSTOCKSIZES": []}])j"},
      {"top-level text", R"j("catalogue")j"},
      {"top-level number", "12"},
      {"top-level null", "null"},
      {"table is an object", R"j({"STANDARDSTOCKSIZES": {"Section": "A"}})j"},
      {"table is a number", R"j({"TAPERLOCKSFIT": 3})j"},
      {"table is null", R"j({"STANDARDSTOCKSIZES": null, "TAPERLOCKSFIT": null})j"},
      {"row is a text", R"j({"STANDARDSTOCKSIZES": ["A"]})j"},
      {"row is an array", R"j({"TAPERLOCKSFIT": [[{"Section": "A"}]]})j"},
      {"bad cell, later row not an object",
       R"j({"STANDARDSTOCKSIZES": [{"Section": 5}, 7], "TAPERLOCKSFIT": [{"Nominal taper-lock bush fit": 5}, 7]})j"},
      {"bad cells in two tables, later table first in the file",
       R"j({"RECOMMENDEDPULLEYDIAMETERS": [{"Section": 1}], "BASICSECTIONDATA": [{"Section": 2}],
          "SHAFTDIAMETERSMETRIC": [{"Extra Column Name 1": {"a": 1}}], "TAPERLOCKSFIT": [{"Nominal taper-lock bush fit": [1]}]})j"},
      {"bad cell then syntax error", R"j({"STANDARDSTOCKSIZES": [{"Section": 5}], "x": [1,]})j"},
      {"repeated table, the first one bad",
       R"j({"STANDARDSTOCKSIZES": [{"Section": 5}], "STANDARDSTOCKSIZES": [{"Section": "B"}],
          "TAPERLOCKSFIT": 1, "TAPERLOCKSFIT": [{"Nominal taper-lock bush fit": "1008"}]})j"},
      {"repeated table, the second one bad",
       R"j({"STANDARDSTOCKSIZES": [{"Section": "B"}], "STANDARDSTOCKSIZES": [{"Section": []}]})j"},
      {"single values of every kind under text lists",
       R"j({"RECOMMENDEDPULLEYDIAMETERS": [{"Belt width [mm]": "a text longer than sixteen",
          "Dwidth [mm]": -0, "MinHoleSAE [mm]": 123456789012345678901234, "MaxHoleSAE[mm]": 2.50,
          "Flange Dia [mm]": true, "Weight[Kg]": null, "G-Factor": "x\u00e9\"y",
          "PDF-Drawings": 9007199254740993, "Weight [Kg]": -17, "MinHoleMetric [mm]": 1e2}]})j"},
      {"repeated cell", R"j({"STANDARDSTOCKSIZES": [{"Section": 5, "Section": "A"}],
          "BASICSECTIONDATA": [{"Section": "A", "Section": "B"}]})j"},
      {"cells of every kind",
       R"j({"STANDARDSTOCKSIZES": [{"Section": "A", "Standard belt pitch length [mm]": 1.5e3,
          "Standard belt datum length [mm]": {"b": [1, true], "a": null},
          "Standard belt effective length [mm]": 18446744073709551615, "SAP": [12, -3, 0.1],
          "List Price (USD)": ["4.5", 2], "Belt Width[mm]": "25"}],
          "SHAFTDIAMETERSSAE": [{}, {"x": {"y": {"z": []}}}]})j"},
      {"unknown members nested deeply",
       R"j({"OTHER": )j" + deep64 + R"j(, "BASICSECTIONDATA": []})j"},
      {"too deep outside the tables", R"j({"OTHER": )j" + deep65 + "}"},
      {"too deep inside a row", R"j({"STANDARDSTOCKSIZES": [{"SAP": )j" + nested(61, "1") + "}]}"},
      {"too deep inside a row by one",
       R"j({"STANDARDSTOCKSIZES": [{"SAP": )j" + nested(62, "1") + "}]}"},
      {"number overflow", R"j({"STANDARDSTOCKSIZES": [{"SAP": 1e999}]})j"},
      {"price that is no number", R"j({"STANDARDSTOCKSIZES": [{"List Price (USD)": ["x"]}]
})j"},
      {"unicode escapes", R"j({"BASICSECTIONDATA": [{"Section": "\u00e9\ud83d\ude00"}]})j"},
      {"bad escape", R"j({"BASICSECTIONDATA": [{"Section": "\x"}]})j"},
      // Token-level details the fast reader must read exactly as the parser does.
      {"integer forms",
       R"j({"STANDARDSTOCKSIZES": [{"Standard belt pitch length [mm]": -0,
          "Standard belt datum length [mm]": -9223372036854775809,
          "Standard belt effective length [mm]": 18446744073709551616,
          "SAP": [-0, 0, -12, 1E2, 2.50, 1e-400, 9007199254740993],
          "List Price (USD)": [-0, 9223372036854775807, 1.0e1]}]})j"},
      {"escapes in keys and texts",
       R"j({"BASIC\u0053ECTIONDATA": [{"Sec\tion": "x", "Section": "a\"b\\c\/d\b\f\n\r\t\u0041"}]})j"},
      {"lone low surrogate", R"j({"BASICSECTIONDATA": [{"Section": "\udc00"}]})j"},
      {"lone high surrogate", R"j({"BASICSECTIONDATA": [{"Section": "\ud800x"}]})j"},
      {"control character in a text", "{\"BASICSECTIONDATA\": [{\"Section\": \"a\tb\"}]}"},
      {"invalid UTF-8 in a text", "{\"BASICSECTIONDATA\": [{\"Section\": \"a\xC3\x28\"}]}"},
      {"overlong UTF-8 in a text", "{\"BASICSECTIONDATA\": [{\"Section\": \"\xE0\x80\xAF\"}]}"},
      {"UTF-8 texts",
       "{\"BASICSECTIONDATA\": [{\"Section\": \"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}]}"},
      {"byte order mark", "\xEF\xBB\xBF{\"BASICSECTIONDATA\": [{\"Section\": \"A\"}]}"},
      {"blanks everywhere",
       " \r\n\t{ \"BASICSECTIONDATA\" :\n[ { \"Section\" : \"A\" } , { } ] }\n "},
      {"literals and empty lists",
       R"j({"STANDARDSTOCKSIZES": [{"Section": null, "SAP": [true, false, null], "Belt Width[mm]": [],
          "Standard belt pitch length [mm]": true, "List Price (USD)": []}]})j"},
      {"array inside a list cell",
       R"j({"STANDARDSTOCKSIZES": [{"SAP": [[1, 2], "3"], "Standard belt pitch length [mm]": [[]]}]})j"},
      {"repeated list cell",
       R"j({"STANDARDSTOCKSIZES": [{"SAP": [1], "SAP": ["2", 3], "SAP": 4}]})j"},
      {"table repeated after other members",
       R"j({"BASICSECTIONDATA": [{"Section": "A"}], "x": {"y": [1, {"z": "\u00e9"}]},
          "BASICSECTIONDATA": [{"Section": "B"}, {"Section": "C"}]})j"},
      {"misspelt literal", R"j({"BASICSECTIONDATA": [{"Section": nul}]})j"},
      {"number forms the parser refuses",
       R"j({"STANDARDSTOCKSIZES": [{"SAP": [01, 1., .5, +1, 1e]}]})j"},
      {"missing comma", R"j({"BASICSECTIONDATA": [{"Section": "A" "Pitch [mm]": "5"}]})j"},
  };
  for (const auto& c : cases) expectAllReadersSameAsTree(c.text, c.label);
}

// ---- Reading a text handed over in pieces ----------------------------------------------------

// A text handed over at most `piece` bytes at a time.
class TextInPieces : public CatalogueTextSource {
 public:
  TextInPieces(std::string_view text, std::size_t piece, bool complete = true)
      : text_(text), piece_(piece), complete_(complete) {}

  std::size_t read(char* out, std::size_t room) override {
    EXPECT_GE(room, kMinRoom);
    const std::size_t count = std::min({piece_, room, text_.size() - at_});
    std::copy_n(text_.data() + at_, count, out);
    at_ += count;
    return count;
  }
  bool complete() const override { return complete_ && at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t piece_;
  bool complete_;
};

// A few tables of different row types.
struct SomeTables {
  std::vector<BasicSectionDatum> sections;
  std::vector<StandardStockSize> stock;
  std::vector<TaperLocksFit> fits;

  void registerWith(CatalogueStreamReader& reader) {
    reader.table("BASICSECTIONDATA", sections);
    reader.table("STANDARDSTOCKSIZES", stock);
    reader.table("TAPERLOCKSFIT", fits);
  }
  bool empty() const { return sections.empty() && stock.empty() && fits.empty(); }
  bool operator==(const SomeTables&) const = default;
};

// Sizes of the pieces: single bytes (every token and escape split at every place) up to pieces
// longer than the reader's window.
const std::size_t kPieceSizes[] = {1, 2, 3, 5, 7, 13, 64, 1000, 100000};

// The text read in pieces of every size is taken exactly when the token reader takes the whole
// text, and then gives the same rows; otherwise every table is left empty.
void expectPiecesReadAsWhole(const std::string& text, const std::string& label,
                             std::span<const std::size_t> pieceSizes = kPieceSizes) {
  SomeTables whole;
  CatalogueStreamReader wholeReader;
  whole.registerWith(wholeReader);
  bool byTokens = false;
  try {
    wholeReader.read(text);
    byTokens = wholeReader.readByTokens();
  } catch (const std::exception&) {
  }
  for (std::size_t piece : pieceSizes) {
    SomeTables pieces;
    CatalogueStreamReader reader;
    pieces.registerWith(reader);
    TextInPieces source(text, piece);
    const bool taken = reader.readPieces(source);
    EXPECT_EQ(taken, byTokens) << label << ", pieces of " << piece;
    EXPECT_EQ(reader.readByTokens(), taken) << label;
    if (taken) {
      EXPECT_TRUE(pieces == whole) << label << ", pieces of " << piece;
    } else {
      EXPECT_TRUE(pieces.empty()) << label << ", pieces of " << piece;
    }
  }
}

const std::string kEveryToken =
    " \r\n\t{\"BASICSECTIONDATA\": [{\"Section\": "
    "\"A\\u00e9\\\"\\\\\\/\\b\\f\\n\\r\\t\\ud83d\\ude00\","
    " \"Pitch [mm]\": \"5.08\"}, {\"Section\": \"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}, {}],\n"
    " \"OTHER\": {\"k\": [1, -0.5e-3, [true, false, null, {\"z\": \"\\u0041\xC3\xA9\"}]], \"e\": "
    "[]},\n"
    " \"STANDARDSTOCKSIZES\": [{\"Section\": \"A\", \"Standard belt pitch length [mm]\": 1250,"
    " \"Standard belt datum length [mm]\": -0, \"Standard belt effective length [mm]\":"
    " 18446744073709551616, \"SAP\": [12, \"x\", true, null, -9223372036854775809, 2.50, 1E2],"
    " \"Belt Width[mm]\": [\"10\", \"15\"], \"List Price (USD)\": [4.5, \"7\"]}],\n"
    " \"TAPERLOCKSFIT\": null, \"TAPERLOCKSFIT\": [{\"Nominal taper-lock bush fit\": \"1008\","
    " \"Shaft diameter range min. fit for TL bush [mm]\": \"9\"}]} \n";

TEST(CatalogueStreamReaderTest, TextInPiecesOfEverySizeReadsAsTheWholeText) {
  // Rows longer than the reader's window, and many rows: the window refills inside rows and
  // grows for a row it cannot hold.
  std::string longRows = R"j({"BASICSECTIONDATA": [{"Section": ")j" + std::string(200000, 's') +
                         R"j(", "Pitch [mm]": "5"}, {"Section": "\u00e9)j" +
                         std::string(70000, 't') + R"j("}, )j";
  for (int row = 0; row < 3000; ++row) {
    longRows += R"j({"Section": "S)j" + std::to_string(row) + R"j(", "Pitch [mm]": )j" +
                std::to_string(row * 7) + "}, ";
  }
  longRows += R"j({}]})j";
  expectPiecesReadAsWhole(kEveryToken, "every token");
  expectPiecesReadAsWhole(longRows, "long rows");
  expectPiecesReadAsWhole("{}", "empty object");
  expectPiecesReadAsWhole("", "empty text");
  // Texts the token reader leaves to the general reader, or that fail.
  expectPiecesReadAsWhole("\xEF\xBB\xBF{}", "byte order mark");
  expectPiecesReadAsWhole(R"j({"STANDARDSTOCKSIZES": [{"SAP": [[1]]}]})j", "nested cell");
  expectPiecesReadAsWhole(R"j({"BASICSECTIONDATA": [{"Section": 5}]})j", "refused cell");
  expectPiecesReadAsWhole("{\"BASICSECTIONDATA\": [{\"Section\": \"a\xC3\x28\"}]}", "bad UTF-8");
  expectPiecesReadAsWhole(R"j({"BASICSECTIONDATA": [{"Section": "\ud800x"}]})j", "lone surrogate");
  expectPiecesReadAsWhole("{} x", "trailing text");
  // Every prefix of a good text: truncated in every token and escape.
  for (std::size_t length = 0; length < kEveryToken.size(); ++length) {
    expectPiecesReadAsWhole(kEveryToken.substr(0, length),
                            "the first " + std::to_string(length) + " bytes");
    if (::testing::Test::HasFailure()) break;  // one case tells enough
  }
}

// Strings and blank runs are scanned sixteen bytes at a time where the reader's window holds
// them, one byte at a time otherwise (pieces of one byte). Every byte a scan must stop at, at
// every place of a string or a blank run: the text reads as the tree and as its bytes one by one.
TEST(CatalogueStreamReaderTest, EveryStopByteAtEveryPlaceOfStringsAndBlanks) {
  const std::size_t byteByByte[] = {1};
  const std::string stops[] = {
      "\\\"",     "\\\\", "\\n",  "\\u00e9", "\\ud83d\\ude00", "\"",           "\x01",
      "\x1f",     "\t",   "\x7f", " ",       "\xC3\xA9",       "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xC3\x28", "\x80", "\xFF"};
  for (std::size_t length = 0; length <= 33; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string& stop : stops) {
        const std::string body = std::string(at, 'a') + stop + std::string(length - at, 'b');
        const std::string text = R"j({"BASICSECTIONDATA": [{"Section": ")j" + body +
                                 R"j(", "Pitch [mm]": "5"}, {"Section": ")j" + body + R"j("}]})j";
        const std::string label = "string of " + std::to_string(length) + ", stop byte " +
                                  std::to_string(static_cast<unsigned char>(stop[0])) + " at " +
                                  std::to_string(at);
        expectSameAsTree<VBeltData>(text, vBeltDataFromJson, label);
        expectPiecesReadAsWhole(text, label, byteByByte);
        if (::testing::Test::HasFailure()) return;  // one case tells enough
      }
    }
  }
  // Runs of every blank between every two tokens, and bytes that are no JSON blank inside them.
  const std::string blanks = " \n\r\t";
  for (std::size_t length = 0; length <= 33; ++length) {
    std::string run;
    for (std::size_t i = 0; i < length; ++i) run += blanks[(i * 7 + length) % blanks.size()];
    for (const std::string& odd : {std::string(), std::string("\f"), std::string("\v"),
                                   std::string(1, '\0'), std::string("\xA0")}) {
      for (std::size_t at = 0; at <= (odd.empty() ? 0 : length); ++at) {
        const std::string gap = run.substr(0, at) + odd + run.substr(at);
        const std::string text = gap + "{" + gap + R"j("BASICSECTIONDATA")j" + gap + ":" + gap +
                                 "[" + gap + "{" + gap + R"j("Section")j" + gap + ":" + gap +
                                 R"j("A")j" + gap + "," + gap + R"j("Pitch [mm]":)j" + gap +
                                 R"j("5")j" + gap + "}" + gap + "," + gap + "{" + gap + "}" + gap +
                                 "]" + gap + "}" + gap;
        const std::string label = "blank run of " + std::to_string(length) + " with " +
                                  std::to_string(odd.size()) + " odd byte at " + std::to_string(at);
        expectSameAsTree<VBeltData>(text, vBeltDataFromJson, label);
        expectPiecesReadAsWhole(text, label, byteByByte);
        if (odd.empty()) {
          CatalogueStreamReader reader;
          std::vector<BasicSectionDatum> rows;
          reader.table("BASICSECTIONDATA", rows);
          reader.read(text);
          EXPECT_TRUE(reader.readByTokens()) << label;
          EXPECT_EQ(rows.size(), 2u) << label;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Short plain numbers are read by exact arithmetic where they end inside the reader's window,
// other numbers as the parser reads them. Every form, at the end of the text (where the token
// may go on) and inside it, reads as the tree and as its bytes one by one.
TEST(CatalogueStreamReaderTest, NumbersOfEveryFormReadAsTheParserReadsThem) {
  const std::size_t byteByByte[] = {1};
  const char* numbers[] = {"0",
                           "-0",
                           "7",
                           "-7",
                           "0.5",
                           "-0.5",
                           "-0.0",
                           "6.14",
                           "2.50",
                           "100.000",
                           "0.1",
                           "0.3",
                           "0.000000000000001",
                           "0.0000000000000001",
                           "123456789012345",
                           "1234567890123456",
                           "-123456789012345",
                           "12345678.9012345",
                           "1234567890.123456",
                           "9.007199254740993",
                           "96.48064786969077",
                           "91128735.31840813",
                           "9007199254740993",
                           "18446744073709551616",
                           "1.5e3",
                           "1E2",
                           "2e-1",
                           "01",
                           "-01",
                           "1.",
                           ".5",
                           "-",
                           "1.2.3",
                           "1e",
                           "0x1"};
  for (const char* number : numbers) {
    for (const std::string& padding : {std::string(), std::string(20, ' ')}) {
      const std::string row = std::string(R"j({"Section": "A", "List Price (USD)": [)j") + number +
                              ", " + number + R"j(], "SAP": )j" + number +
                              R"j(, "Standard belt pitch length [mm]": )j" + number + "}";
      // Inside the text, and as the very last bytes of a text that ends there.
      for (const std::string& text :
           {R"j({"STANDARDSTOCKSIZES": [)j" + row + padding + "]}",
            R"j({"STANDARDSTOCKSIZES": [{"SAP": )j" + std::string(number)}) {
        const std::string label = std::string("number ") + number;
        expectSameAsTree<VBeltData>(text, vBeltDataFromJson, label);
        expectPiecesReadAsWhole(text, label, byteByByte);
      }
    }
  }
}

// A row's keys are matched against those of the row before, and its columns found where they
// were found there. Rows whose keys differ from the row before in any way read as the tree.
TEST(CatalogueStreamReaderTest, RowsWithKeysUnlikeTheRowBeforeReadAsFromTheTree) {
  const std::string first =
      R"j({"Section": "A", "Standard belt datum length [mm]": "541", "SAP": ["1", 2],
           "Belt Width[mm]": ["10", "15"], "List Price (USD)": [4.5]})j";
  const struct {
    const char* label;
    std::string second;
  } cases[] = {
      {"the same keys",
       R"j({"Section": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"keys in another order",
       R"j({"SAP": ["3"], "Section": "B", "List Price (USD)": [5],
            "Standard belt datum length [mm]": "542", "Belt Width[mm]": "20"})j"},
      {"a key missing",
       R"j({"Section": "B", "SAP": ["3"], "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"a key more in front",
       R"j({"Extra": 1, "Section": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"a key more at the end",
       R"j({"Section": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5], "BName": "x"})j"},
      {"a key repeated at the end",
       R"j({"Section": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5], "Section": "C"})j"},
      {"a key one letter off",
       R"j({"Sectioo": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"a key longer by its end",
       R"j({"Section ": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"a key shorter by its end",
       R"j({"Sectio": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"the same key written with escapes",
       R"j({"Section": "B", "Standard belt datum length [mm]": "542", "SAP": ["3"],
            "Belt Width[mm]": "20", "List Price (USD)": [5]})j"},
      {"no keys", "{}"},
  };
  for (const auto& c : cases) {
    for (const std::string& rows : {first + ", " + c.second, first + ", " + c.second + ", " + first,
                                    first + ", " + first + ", " + c.second + ", " + c.second}) {
      const std::string text = R"j({"STANDARDSTOCKSIZES": [)j" + rows +
                               R"j(], "BASICSECTIONDATA": [{"Section": "A"}, {"SAP": "B"}]})j";
      expectAllReadersSameAsTree(text, c.label);
      expectPiecesReadAsWhole(text, c.label);
    }
  }
  // A key that held an escaped quote, backslash or control byte is never matched by its decoded
  // bytes, which as they stand are no such key.
  const struct {
    const char* escaped;
    const char* decoded;
  } keys[] = {{R"j(Sec\"tion)j", R"j(Sec"tion)j"},
              {R"j(Sec\\tion)j", R"j(Sec\tion)j"},
              {R"j(Sec\ntion)j", "Sec\ntion"}};
  for (const auto& key : keys) {
    const std::string text = std::string(R"j({"BASICSECTIONDATA": [{")j") + key.escaped +
                             R"j(": "A"}, {")j" + key.decoded + R"j(": "B"}]})j";
    expectAllReadersSameAsTree(text, std::string("decoded key ") + key.escaped);
    expectPiecesReadAsWhole(text, std::string("decoded key ") + key.escaped);
  }
}

// Rows are gathered in blocks while a table is read: tables of every size around a block's,
// a table given twice (the second replaces the first) and a table refused after many rows keep
// exactly the rows the tree gives.
TEST(CatalogueStreamReaderTest, TablesOfManyRowsKeepEveryRowInOrder) {
  const auto rows = [](std::size_t count, const std::string& tag) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
      text += (i == 0 ? "" : ", ") + std::string(R"j({"Section": ")j") + tag + std::to_string(i) +
              R"j(", "Pitch [mm]": ")j" + std::to_string(i % 7) + "\"}";
    }
    return text + "]";
  };
  for (std::size_t count : {0, 1, 127, 128, 129, 256, 300}) {
    const std::string label = std::to_string(count) + " rows";
    const std::string once = R"j({"BASICSECTIONDATA": )j" + rows(count, "A") + "}";
    const std::string twice = R"j({"BASICSECTIONDATA": )j" + rows(300, "A") +
                              R"j(, "STANDARDSTOCKSIZES": )j" + rows(count, "S") +
                              R"j(, "BASICSECTIONDATA": )j" + rows(count, "B") + "}";
    const std::string refused =
        R"j({"BASICSECTIONDATA": )j" + rows(count, "A").insert(1, R"j({"Section": 5}, )j") + "}";
    for (const std::string& text : {once, twice, refused}) {
      expectAllReadersSameAsTree(text, label);
      expectPiecesReadAsWhole(text, label);
    }
    VBeltData data = vBeltDataFromJson(twice);
    ASSERT_EQ(data.basicSectionData.size(), count) << label;
    if (count > 0) {
      EXPECT_EQ(data.basicSectionData.back().section, "B" + std::to_string(count - 1));
    }
  }
}

// Small damage anywhere, read in pieces of random sizes: taken exactly when the whole text is
// taken by the token reader, with the same rows.
TEST(CatalogueStreamReaderTest, DamagedTextsInPiecesReadAsTheWholeText) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 400; ++round) {
    const std::string text = damaged(kEveryToken, random, 3);
    expectPiecesReadAsWhole(text, "damaged text " + std::to_string(round));
    if (::testing::Test::HasFailure()) break;  // one case tells enough
  }
}

// Rows read from a text whose source turns out not to be complete (a file failing its last
// checks) are never kept, even when the text itself reads.
TEST(CatalogueStreamReaderTest, TextFromAnIncompleteSourceKeepsNoRows) {
  for (std::size_t piece : kPieceSizes) {
    SomeTables tables;
    CatalogueStreamReader reader;
    tables.registerWith(reader);
    TextInPieces source(kEveryToken, piece, false);
    EXPECT_FALSE(reader.readPieces(source));
    EXPECT_FALSE(reader.readByTokens());
    EXPECT_TRUE(tables.empty());
  }
}

}  // namespace
}  // namespace quorvane
