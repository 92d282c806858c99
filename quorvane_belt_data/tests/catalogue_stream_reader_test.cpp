#include "models/catalogue_stream_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <typeinfo>

#include "models/catalogue_cells.h"
#include "models/shaft_data.h"
#include "models/sync_belt_data.h"
#include "models/v_belt_data.h"
#include "provider/catalogue_release.h"
#include "provider/encrypted_file_provider.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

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
  const std::string alphabet = "{}[],:\"\\-+0123456789.eEtfnul \n\xC3\xA9\x80";
  std::mt19937 random(20261215);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 1500; ++round) {
    std::string text = seed;
    const std::size_t changes = 1 + below(3);
    for (std::size_t change = 0; change < changes && !text.empty(); ++change) {
      const std::size_t at = below(text.size());
      switch (below(4)) {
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

}  // namespace
}  // namespace quorvane
