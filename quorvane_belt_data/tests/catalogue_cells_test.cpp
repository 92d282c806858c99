#include "quorvane_belt_data/models/catalogue_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"

namespace quorvane {
namespace {

using nlohmann::json;

constexpr const char* kFails = "<fails>";
constexpr const char* kAbsent = "<absent>";

// A row holding the cell under caption "C"; a null cell literal means the caption is missing.
json rowWith(const char* cellJson) {
  json row = json::object();
  if (cellJson != nullptr) row["C"] = json::parse(cellJson);
  row["Other"] = "x";
  return row;
}

using TextReader = std::function<std::optional<std::string>(const json&, const char*)>;

const TextReader kText = [](const json& row, const char* caption) {
  return CatalogueCells::text(row, caption);
};
const TextReader kTextOfAnyValue = [](const json& row, const char* caption) {
  return std::optional<std::string>(CatalogueCells::textOfAnyValue(row, caption));
};
const TextReader kFirstTextElseTextOfAnyValue = [](const json& row, const char* caption) {
  return CatalogueCells::firstTextElseTextOfAnyValue(row, caption);
};
const TextReader kFirstTextElseText = [](const json& row, const char* caption) {
  return CatalogueCells::firstTextElseText(row, caption);
};

struct TextCase {
  const char* kind;
  TextReader read;
  const char* cell;  // JSON literal, nullptr for a missing cell
  const char* expected;
};

TEST(CatalogueCells, SingleTextKinds) {
  const std::vector<TextCase> cases = {
      {"text", kText, nullptr, kAbsent},
      {"text", kText, "null", kAbsent},
      {"text", kText, R"(" 8M ")", " 8M "},
      {"text", kText, "12", kFails},
      {"text", kText, "true", kFails},
      {"text", kText, R"(["a"])", kFails},
      {"text", kText, "{}", kFails},
      {"text of any value", kTextOfAnyValue, nullptr, "null"},
      {"text of any value", kTextOfAnyValue, "null", "null"},
      {"text of any value", kTextOfAnyValue, R"("850.0")", "850.0"},
      {"text of any value", kTextOfAnyValue, "850", "850"},
      {"text of any value", kTextOfAnyValue, "85.5", "85.5"},
      {"text of any value", kTextOfAnyValue, "12.0", "12.0"},
      {"text of any value", kTextOfAnyValue, "1e3", "1000.0"},
      {"text of any value", kTextOfAnyValue, "-3", "-3"},
      {"text of any value", kTextOfAnyValue, "0.1", "0.1"},
      {"text of any value", kTextOfAnyValue, "1.5e-7", "1.5e-7"},
      {"text of any value", kTextOfAnyValue, "18446744073709551615", "18446744073709551615"},
      {"text of any value", kTextOfAnyValue, "-9223372036854775808", "-9223372036854775808"},
      {"text of any value", kTextOfAnyValue, "false", "false"},
      {"text of any value", kTextOfAnyValue, R"(["a", 1, 2.50])", "[a, 1, 2.5]"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, nullptr, "null"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, "24", "24"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, "24.0", "24.0"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, R"("24")", "24"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, "[]", kAbsent},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, R"(["30", "32"])", "30"},
      {"first text, else text of any value", kFirstTextElseTextOfAnyValue, R"(["30", 32])", kFails},
      {"first text, else text", kFirstTextElseText, nullptr, kAbsent},
      {"first text, else text", kFirstTextElseText, "null", kAbsent},
      {"first text, else text", kFirstTextElseText, R"("98.5")", "98.5"},
      {"first text, else text", kFirstTextElseText, "98.5", kFails},
      {"first text, else text", kFirstTextElseText, "[]", kAbsent},
      {"first text, else text", kFirstTextElseText, R"(["98.5", "99"])", "98.5"},
      {"first text, else text", kFirstTextElseText, R"([null])", kFails},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " <- " + (c.cell ? c.cell : "(missing)"));
    json row = rowWith(c.cell);
    if (c.expected == kFails) {
      EXPECT_THROW(c.read(row, "C"), CatalogueTypeError);
      continue;
    }
    std::optional<std::string> got = c.read(row, "C");
    if (c.expected == kAbsent) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.expected);
    }
  }
}

using ListReader = std::function<std::vector<std::string>(const json&, const char*)>;

const ListReader kTextList = [](const json& row, const char* caption) {
  return CatalogueCells::textList(row, caption);
};
const ListReader kTextListAnySingle = [](const json& row, const char* caption) {
  return CatalogueCells::textListAnySingleValue(row, caption);
};
const ListReader kConvertedTextList = [](const json& row, const char* caption) {
  return getSapList(CatalogueCells::cell(row, caption));
};

struct ListCase {
  const char* kind;
  ListReader read;
  const char* cell;
  bool fails;
  std::vector<std::string> expected;
};

TEST(CatalogueCells, TextListKinds) {
  const std::vector<ListCase> cases = {
      {"text list", kTextList, nullptr, false, {}},
      {"text list", kTextList, "null", false, {}},
      {"text list", kTextList, R"("20")", false, {"20"}},
      {"text list", kTextList, R"(["20", "30"])", false, {"20", "30"}},
      {"text list", kTextList, "20", true, {}},
      {"text list", kTextList, R"(["20", 30])", true, {}},
      {"text list", kTextList, R"({"a": "b"})", true, {}},
      {"text list, any single value", kTextListAnySingle, nullptr, false, {}},
      {"text list, any single value", kTextListAnySingle, "20", false, {"20"}},
      {"text list, any single value", kTextListAnySingle, "20.0", false, {"20.0"}},
      {"text list, any single value", kTextListAnySingle, "true", false, {"true"}},
      {"text list, any single value", kTextListAnySingle, R"("20")", false, {"20"}},
      {"text list, any single value", kTextListAnySingle, R"(["20", "30"])", false, {"20", "30"}},
      {"text list, any single value", kTextListAnySingle, R"(["20", 30])", true, {}},
      {"converted text list", kConvertedTextList, nullptr, false, {}},
      {"converted text list", kConvertedTextList, "null", false, {}},
      {"converted text list", kConvertedTextList, "4711", false, {"4711"}},
      {"converted text list", kConvertedTextList, R"("004711")", false, {"004711"}},
      {"converted text list",
       kConvertedTextList,
       R"(["A1", 4711, 2.0, null, true])",
       false,
       {"A1", "4711", "2.0", "null", "true"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " <- " + (c.cell ? c.cell : "(missing)"));
    json row = rowWith(c.cell);
    if (c.fails) {
      EXPECT_THROW(c.read(row, "C"), CatalogueTypeError);
    } else {
      EXPECT_EQ(c.read(row, "C"), c.expected);
    }
  }
}

// Rows of the same keys share their lookups by the order they were made: a lookup names its
// caption, so rows that look their columns up in another order, or under captions at other
// addresses, still find the member of that caption (the last of repeated keys).
TEST(CatalogueCells, RowLookupsRememberedByOrderStillFindTheirCaption) {
  const CatalogueValue values[] = {
      {CatalogueValue::Kind::string, false, 0, "a1"},
      {CatalogueValue::Kind::string, false, 0, "b"},
      {CatalogueValue::Kind::string, false, 0, "a2"},
  };
  std::vector<CatalogueRow::Lookup> lookups;
  const auto row = [&] {
    CatalogueRow r;
    r.keys = {"A", "B", "A"};
    r.values.assign(std::begin(values), std::end(values));
    r.lookups = &lookups;
    return r;
  };
  const auto textOf = [](const CatalogueValue* value) {
    return value == nullptr ? std::string("<none>") : std::string(value->text);
  };
  const CatalogueRow first = row();
  EXPECT_EQ(textOf(first.find("A")), "a2");
  EXPECT_EQ(textOf(first.find("B")), "b");
  EXPECT_EQ(textOf(first.find("Z")), "<none>");
  // Another order, a caption of the same text elsewhere, and one lookup more than before.
  std::string caption = "A";
  const CatalogueRow second = row();
  EXPECT_EQ(textOf(second.find("B")), "b");
  EXPECT_EQ(textOf(second.find(caption.c_str())), "a2");
  EXPECT_EQ(textOf(second.find("Z")), "<none>");
  EXPECT_EQ(textOf(second.find("B")), "b");
  // Captions unlike any looked up before, at every place.
  const CatalogueRow third = row();
  EXPECT_EQ(textOf(third.find("Z")), "<none>");
  EXPECT_EQ(textOf(third.find("AB")), "<none>");
  EXPECT_EQ(textOf(third.find("")), "<none>");
  EXPECT_EQ(textOf(third.find("A")), "a2");
}

TEST(CatalogueCells, PriceLists) {
  struct Case {
    const char* cell;
    bool fails;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {nullptr, false, {}},
      {"null", false, {}},
      {R"("12.5")", false, {12.5}},
      {R"(" 12.5 ")", false, {12.5}},
      {R"("n/a")", false, {}},
      {R"("")", false, {}},
      {"12.5", false, {12.5}},
      {"7", false, {7.0}},
      {"true", false, {}},
      {R"([1, "2.5", 3.25])", false, {1.0, 2.5, 3.25}},
      {"[]", false, {}},
      {R"([1, "n/a"])", true, {}},
      {R"([1, null])", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell ? c.cell : "(missing)");
    json row = rowWith(c.cell);
    const json& cell = CatalogueCells::cell(row, "C");
    if (c.fails) {
      EXPECT_THROW(getPriceList(cell), CatalogueTypeError);
    } else {
      EXPECT_EQ(getPriceList(cell), c.expected);
    }
  }
}

// Every table of both catalogue kinds, one row each, plus a table nobody reads.
const char* const kAllTables = R"({
  "BASICSECTIONDATA": [{"Section": "8M", "Pitch [mm]": "8"}],
  "MULTIPULLEYDATA": [{"Section": "8M"}],
  "DATUMDIAMETERDIFFERENTIALS": [{"Section": "8M"}],
  "OUTSIDEDIAMETERDIFFERENTIALS": [{"Section": "8M"}],
  "BACKSIDEDIAMETERDIFFERENTIALS": [{"Section": "8M"}],
  "STANDARDPULLEYDIMENSIONS": [{"Section": "8M"}],
  "CENTREDISTANCEALLOWANCES": [{"Section": "8M"}],
  "POWERRATINGCONSTANTS": [{"Section": "8M"}],
  "STANDARDSTOCKSIZES": [{"Section": "8M"}],
  "RECOMMENDEDPULLEYDIAMETERS": [{"Section": "8M"}],
  "SECTIONSELECTIONGRAPHS": [{"Section": "8M"}],
  "MAXIMUMBELTSPEED": [{"Section Maximum belt speed [m/s]": "8M"}],
  "OVERALLBELTSPEED": [{"Section Overall belt speed [m/s]": "8M"}],
  "BASEBELTLENGTH": [{"Section": "8M"}],
  "TEETHCORRECTION": [{"Teeth in mesh": "6"}],
  "BELTLENGTHCORRECTION": [{"Section": "8M"}],
  "SOMETHINGELSE": 42
})";

TEST(CatalogueReaders, EachKindReadsOnlyItsTables) {
  SyncBeltData sync = syncBeltDataFromJson(kAllTables);
  VBeltData vbelt = vBeltDataFromJson(kAllTables);

  EXPECT_FALSE(sync.datumDiameterDifferentials.has_value());
  EXPECT_FALSE(sync.baseBeltLength.has_value());
  ASSERT_TRUE(sync.teethCorrection.has_value());
  EXPECT_EQ(sync.teethCorrection->size(), 1u);
  ASSERT_TRUE(sync.beltLengthCorrection.has_value());
  EXPECT_EQ(sync.beltLengthCorrection->size(), 1u);

  EXPECT_FALSE(vbelt.teethCorrection.has_value());
  EXPECT_FALSE(vbelt.beltLengthCorrection.has_value());
  ASSERT_TRUE(vbelt.datumDiameterDifferentials.has_value());
  EXPECT_EQ(vbelt.datumDiameterDifferentials->size(), 1u);
  ASSERT_TRUE(vbelt.baseBeltLength.has_value());
  EXPECT_EQ(vbelt.baseBeltLength->size(), 1u);

  for (const BaseBeltData* data :
       {static_cast<const BaseBeltData*>(&sync), static_cast<const BaseBeltData*>(&vbelt)}) {
    EXPECT_EQ(data->basicSectionData.size(), 1u);
    EXPECT_EQ(data->multiPulleyData.size(), 1u);
    EXPECT_EQ(data->outsideDiameterDifferentials.size(), 1u);
    EXPECT_EQ(data->backsideDiameterDifferentials.size(), 1u);
    EXPECT_EQ(data->standardPulleyDimensions.size(), 1u);
    EXPECT_EQ(data->centreDistanceAllowances.size(), 1u);
    EXPECT_EQ(data->powerRatingConstants.size(), 1u);
    EXPECT_EQ(data->standardStockSizes.size(), 1u);
    EXPECT_EQ(data->recommendedPulleyDiameters.size(), 1u);
    EXPECT_EQ(data->sectionSelectionGraphs.size(), 1u);
    ASSERT_EQ(data->maximumBeltSpeed.size(), 1u);
    EXPECT_EQ(data->maximumBeltSpeed[0].section, "8M");
    ASSERT_EQ(data->overallBeltSpeed.size(), 1u);
    EXPECT_EQ(data->overallBeltSpeed[0].section, "8M");
  }
}

TEST(CatalogueReaders, MissingOrNullTablesAreEmptyButPresent) {
  SyncBeltData sync = syncBeltDataFromJson(R"({"TEETHCORRECTION": null})");
  ASSERT_TRUE(sync.teethCorrection.has_value());
  EXPECT_TRUE(sync.teethCorrection->empty());
  ASSERT_TRUE(sync.beltLengthCorrection.has_value());
  EXPECT_TRUE(sync.beltLengthCorrection->empty());
  EXPECT_TRUE(sync.basicSectionData.empty());

  VBeltData vbelt = vBeltDataFromJson("{}");
  ASSERT_TRUE(vbelt.baseBeltLength.has_value());
  EXPECT_TRUE(vbelt.baseBeltLength->empty());

  ShaftData shaft = shaftDataFromJson("{}");
  EXPECT_TRUE(shaft.taperLocksFit.empty());
  EXPECT_TRUE(shaft.shaftDiametersSAE.empty());
  EXPECT_TRUE(shaft.shaftDiametersMetric.empty());
}

TEST(CatalogueReaders, RowsKeepFileOrderAndDuplicates) {
  SyncBeltData data = syncBeltDataFromJson(R"({"TEETHCORRECTION": [
      {"Teeth in mesh": "6", "Teeth correction factor": "1.0"},
      {"Teeth in mesh": "3", "Teeth correction factor": "0.4"},
      {"Teeth in mesh": "6", "Teeth correction factor": "1.0"}]})");
  ASSERT_EQ(data.teethCorrection->size(), 3u);
  EXPECT_EQ((*data.teethCorrection)[1].teethInMesh, "3");
  EXPECT_EQ((*data.teethCorrection)[0], (*data.teethCorrection)[2]);
}

enum class Failure { format, type };

TEST(CatalogueReaders, MalformedFilesFailWhole) {
  struct Case {
    const char* text;
    Failure failure;
  };
  const std::vector<Case> cases = {
      {"", Failure::format},
      {"{\"TAPERLOCKSFIT\": [}", Failure::format},
      {"{\"TAPERLOCKSFIT\": 1e400}", Failure::format},
      {"[]", Failure::type},
      {"\"text\"", Failure::type},
      // Each table the three readers share, in the wrong kind.
      {R"({"TAPERLOCKSFIT": {}, "SHAFTDIAMETERSSAE": {}, "BASICSECTIONDATA": {}})", Failure::type},
      {R"({"TAPERLOCKSFIT": ["row"], "SHAFTDIAMETERSSAE": ["row"], "BASICSECTIONDATA": ["row"]})",
       Failure::type},
      {R"({"TAPERLOCKSFIT": [{"Nominal taper-lock bush fit": 1610}],
           "SHAFTDIAMETERSSAE": [{"Extra Column Name 1": ["1"]}],
           "BASICSECTIONDATA": [{"Pitch [mm]": 8}]})",
       Failure::type},
  };
  using Reader = std::function<void(const char*)>;
  const std::vector<std::pair<const char*, Reader>> readers = {
      {"sync", [](const char* text) { syncBeltDataFromJson(text); }},
      {"vbelt", [](const char* text) { vBeltDataFromJson(text); }},
      {"shaft", [](const char* text) { shaftDataFromJson(text); }},
  };
  for (const Case& c : cases) {
    for (const auto& [name, read] : readers) {
      SCOPED_TRACE(std::string(name) + ": " + c.text);
      if (c.failure == Failure::format) {
        EXPECT_THROW(read(c.text), CatalogueFormatError);
      } else {
        EXPECT_THROW(read(c.text), CatalogueTypeError);
      }
    }
  }
}

TEST(CatalogueReaders, IrregularCaptionsAndCellKindsOfStockAndPulleyRows) {
  SyncBeltData data = syncBeltDataFromJson(R"json({
    "STANDARDSTOCKSIZES": [
      {"Section": "8M", "Standard belt pitch length [mm]": 850, "Belt Width[mm]": ["20"],
       "Belt width [mm]": "30", "Cost [$] ": "12", "Cost [$]": "wrong", "SAP": 4711,
       "List Price (USD)": "12.5", "Extra Column Name 1": [20, "30"]},
      {"Section": "8M", "Standard belt pitch length [mm]": 85.5, "List Price (USD)": "n/a"},
      {"Section": "8M"}],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "8M", "Number of teeth": [], "Belt width [mm]": 20,
       "Effective diameter [mm]": "98.1", "Weight[Kg]": "1", "Weight [Kg]": 2.5,
       "MaxHoleSAE[mm]": "38", "MaxHoleSAE [mm]": "wrong", "Flange diameter [mm]": ["110", "112"]},
      {"Section": "8M", "Number of teeth": ["30", "32"]},
      {"Section": "8M"}]
})json");
  const auto& stock = data.standardStockSizes;
  ASSERT_EQ(stock.size(), 3u);
  EXPECT_EQ(stock[0].pitchLength, "850");
  EXPECT_EQ(stock[0].beltWidthA, std::vector<std::string>{"20"});
  EXPECT_EQ(stock[0].beltWidthB, std::vector<std::string>{"30"});
  EXPECT_EQ(stock[0].cost, "12");
  EXPECT_EQ(stock[0].sap, std::vector<std::string>{"4711"});
  EXPECT_EQ(stock[0].listPrice, std::vector<double>{12.5});
  EXPECT_EQ(stock[0].extraColumnName1, (std::vector<std::string>{"20", "30"}));
  EXPECT_EQ(stock[1].pitchLength, "85.5");
  EXPECT_TRUE(stock[1].listPrice.empty());
  EXPECT_EQ(stock[2].pitchLength, "null");
  EXPECT_EQ(stock[2].datumLength, "null");
  EXPECT_FALSE(stock[2].cost.has_value());

  const auto& pulleys = data.recommendedPulleyDiameters;
  ASSERT_EQ(pulleys.size(), 3u);
  EXPECT_FALSE(pulleys[0].numberOfTeeth.has_value());
  EXPECT_EQ(pulleys[0].beltWidth, std::vector<std::string>{"20"});
  EXPECT_EQ(pulleys[0].effectiveDiameter, std::vector<std::string>{"98.1"});
  EXPECT_EQ(pulleys[0].weightA, std::vector<std::string>{"1"});
  EXPECT_EQ(pulleys[0].weightB, std::vector<std::string>{"2.5"});
  EXPECT_EQ(pulleys[0].maxHoleSAE, std::vector<std::string>{"38"});
  EXPECT_EQ(pulleys[0].flangeDiameter, "110");
  EXPECT_EQ(pulleys[1].numberOfTeeth, "30");
  EXPECT_EQ(pulleys[2].numberOfTeeth, "null");
  EXPECT_FALSE(pulleys[2].flangeDiameter.has_value());

  // A number under a plain text list fails a stock row but not a pulley row.
  EXPECT_THROW(
      syncBeltDataFromJson(R"({"STANDARDSTOCKSIZES": [{"Section": "8M", "Belt width [mm]": 20}]})"),
      CatalogueTypeError);
  EXPECT_THROW(
      syncBeltDataFromJson(
          R"json({"STANDARDSTOCKSIZES": [{"Section": "8M", "List Price (USD)": ["x"]}]})json"),
      CatalogueTypeError);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

std::string nestedCells(std::size_t depth, const std::string& open, const std::string& close,
                        const std::string& inner) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Deep nesting used to overflow the stack in the cell-to-text conversion; it is now a catalogue
// error of the whole file, whatever reader meets it.
TEST(CatalogueReaders, DeepNestingFailsAsAFormatErrorNotACrash) {
  const std::vector<std::string> deepCells = {
      nestedCells(10000, "[", "]", "1"),
      nestedCells(10000, "{\"a\":", "}", "1"),
      nestedCells(CatalogueCells::kMaxNesting, "[", "]", "\"x\""),
  };
  using Reader = std::function<void(const std::string&)>;
  const std::vector<std::pair<const char*, Reader>> readers = {
      {"sync", [](const std::string& text) { syncBeltDataFromJson(text); }},
      {"vbelt", [](const std::string& text) { vBeltDataFromJson(text); }},
      {"shaft", [](const std::string& text) { shaftDataFromJson(text); }},
  };
  for (const std::string& cell : deepCells) {
    const std::string file = R"({"BASICSECTIONDATA": [{"Section": )" + cell + "}]}";
    for (const auto& [name, read] : readers) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(cell.size()) + " characters");
      EXPECT_THROW(read(file), CatalogueFormatError);
    }
  }
  // Just inside the bound the file reads (the row itself sits three levels down).
  const std::string shallow = nestedCells(CatalogueCells::kMaxNesting - 4, "[", "]", "\"x\"");
  EXPECT_NO_THROW(syncBeltDataFromJson(R"({"BASICSECTIONDATA": [{"Unused": )" + shallow + "}]}"));
}

TEST(CatalogueCells, ValueTextOfADeepValueFailsWithATypeError) {
  json deep = "x";
  for (int i = 0; i < 10000; ++i) {
    json outer = json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  EXPECT_THROW(CatalogueCells::valueText(deep), CatalogueTypeError);
  EXPECT_THROW(getSapList(deep), CatalogueTypeError);
  json row = json::object();
  row["C"] = std::move(deep);  // moved, never copied: a copy would recurse as deep
  EXPECT_THROW(CatalogueCells::textOfAnyValue(row, "C"), CatalogueTypeError);
  EXPECT_EQ(CatalogueCells::valueText(json::parse(R"([[1, {"k": [true]}], null])")),
            "[[1, {k: [true]}], null]");
}

// The parser's message quotes what it last read; the catalogue text must never reach an error.
TEST(CatalogueReaders, ErrorsNeverQuoteTheCatalogueText) {
  const std::vector<std::string> files = {
      R"({"BASICSECTIONDATA": [{"Section": "SECRET-SECTION-NAME" oops}]})",
      R"({"BASICSECTIONDATA": [{"Section": "SECRET-SECTION-NAME", "x": 1e999}]})",
      R"({"BASICSECTIONDATA": [{"Section": "SECRET-SECTION-NAME"}], "PRICES": 1)",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    try {
      syncBeltDataFromJson(file);
      ADD_FAILURE() << "read succeeded";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos) << error.what();
    }
  }
  try {
    getPriceList(json::array({1.0, "SECRET-PRICE"}));
    ADD_FAILURE() << "read succeeded";
  } catch (const CatalogueTypeError& error) {
    EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace quorvane
