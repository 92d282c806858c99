// A listing read as it arrives: the same page however its bytes are split, one record that cannot
// be read costing only itself whatever is wrong inside it, and only an answer that is no listing
// failing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyrd/utils/json_text.h"
#include "zelq/drive_history_listing_reader.h"
#include "zelq/errors.h"
#include "zelq/http.h"

namespace zelq {
namespace {

using Reader = DriveHistoryListingReader;

// The page read from the text fed in chunks of `chunk` bytes (0: at once).
DriveHistoryListResponse readPage(const std::string& text, std::size_t chunk = 0,
                                  std::size_t limit = 1000) {
  Reader reader(limit);
  if (chunk == 0) {
    reader.feed(text);
  } else {
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      reader.feed(std::string_view(text).substr(at, chunk));
    }
  }
  return reader.finish();
}

// The record of a one-record answer fed in chunks of `chunk` bytes (0: at once).
DriveHistory readRecord(const std::string& text, std::size_t chunk = 0) {
  auto reader = Reader::forOneRecord();
  if (chunk == 0) {
    reader.feed(text);
  } else {
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      reader.feed(std::string_view(text).substr(at, chunk));
    }
  }
  return reader.finishOneRecord();
}

// What a test compares of a record.
std::string shown(const DriveHistory& r) {
  Json out;
  out["historyId"] = vyrd::orNull(r.historyId);
  out["name"] = vyrd::orNull(r.name);
  out["lastModificationDate"] = r.lastModificationDate ? Json(*r.lastModificationDate) : Json();
  out["dateOfCreation"] = r.dateOfCreation ? Json(*r.dateOfCreation) : Json();
  out["isDeleted"] = r.isDeleted ? Json(*r.isDeleted) : Json();
  out["unreadable"] = r.unreadable.has_value();
  out["inputs"] = r.driveDesignInputs ? *r.driveDesignInputs : Json();
  out["belts"] = r.selectedBelt;
  return out.dump();
}

const std::string kGood =
    R"({"historyId":"g","name":"Good \"one\" \u00e9","lastModificationDate":5,"isDeleted":false,)"
    R"("selectedBelt":[3],"driveDesignInputs":{"powerLoad":1.5,"nested":[{"a":"]}"}]}})";

// Valid JSON pages read as the whole-answer reading reads them, whatever the split.
TEST(ListingReader, ReadsEveryPageAsTheWholeAnswerReadingWhateverTheSplit) {
  const std::string pages[] = {
      R"({"data":[],"pagination":{"next":""}})",
      " \n{ \"pagination\" : {\"next\":\"c2\",\"limit\":2,\"count\":null} , \"data\" : [ " + kGood +
          " , " + kGood + " ] }\n",
      R"({"extra":{"data":[1,2,{"x":"]"}]},"data":[)" + kGood + R"(],"pagination":{"next":7}})",
      R"({"data":[17,"text",[1],null,{"historyId":9,"selectedBelt":{}}],"pagination":{}})",
      R"({"d\u0061ta":[)" + kGood + R"(],"pagination":{"next":null},"last":true})",
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page);
    const auto whole = DriveHistoryListResponse::fromJson(Json::parse(page));
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const auto read = readPage(page, chunk);
      ASSERT_EQ(read.data.size(), whole.data.size()) << chunk;
      for (std::size_t i = 0; i < read.data.size(); ++i) {
        EXPECT_EQ(shown(read.data[i]), shown(whole.data[i])) << chunk << " " << i;
      }
      EXPECT_EQ(read.pagination.next, whole.pagination.next);
    }
  }
}

// Whatever is wrong inside one record (its depth, its encoding, its kind, its size), it is listed
// as unreadable with the outer members that can still be read, so that its deletion is applied
// by its id; its neighbours are read as ever.
TEST(ListingReader, AnythingWrongInsideOneRecordCostsOnlyThatRecord) {
  const std::string deep = std::string(70000, '[') + std::string(70000, ']');
  const std::string big(Reader::kMaxRecordBytes + 10, 'x');
  const struct {
    const char* label;
    std::string record;
    const char* historyId;  // null: none
    std::optional<bool> isDeleted;
    std::optional<std::int64_t> lastModificationDate;
  } cases[] = {
      {"nested far too deeply",
       R"({"historyId":"d","driveDesignInputs":{"a":)" + deep +
           R"(},"lastModificationDate":8,"isDeleted":true})",
       "d", true, 8},
      {"nested one level past the bound, counted from the record",
       R"({"historyId":"d","x":)" + std::string(vyrd::kMaxJsonDepth, '[') +
           std::string(vyrd::kMaxJsonDepth, ']') + "}",
       "d", std::nullopt, std::nullopt},
      {"a lone surrogate escape", R"({"historyId":"s","name":"Cut \ud83d","isDeleted":true})", "s",
       true, std::nullopt},
      {"a byte that is no UTF-8",
       "{\"historyId\":\"u\",\"name\":\"Bad \xff byte\",\"lastModificationDate\":4}", "u",
       std::nullopt, 4},
      {"a name past the record bound",
       R"({"lastModificationDate":6,"name":")" + big + R"(","historyId":"b","isDeleted":true})",
       "b", true, 6},
      {"no JSON at all inside", R"({"historyId":"n","load":NaN,"isDeleted":false})", "n", false,
       std::nullopt},
      {"an id of the wrong kind", R"({"historyId":{"a":1},"isDeleted":true})", nullptr, true,
       std::nullopt},
      {"times beyond 64 bits, left out rather than wrapped",
       R"({"historyId":"t","lastModificationDate":18446744073709551615,)"
       R"("dateOfCreation":9223372036854775808,"selectedBelt":{}})",
       "t", std::nullopt, std::nullopt},
      {"a later member of the same name stands",
       R"({"historyId":"first","isDeleted":false,"name":"x\ud800","historyId":"last",)"
       R"("isDeleted":true})",
       "last", true, std::nullopt},
      {"not an object", "[" + deep + "]", nullptr, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string page =
        R"({"data":[)" + kGood + "," + c.record + "," + kGood + R"(],"pagination":{"next":""}})";
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{3}, std::size_t{4096}}) {
      const auto read = readPage(page, chunk);
      ASSERT_EQ(read.data.size(), 3u);
      EXPECT_FALSE(read.data[0].unreadable);
      EXPECT_FALSE(read.data[2].unreadable);
      EXPECT_EQ(read.data[2].name, "Good \"one\" \u00e9");
      const DriveHistory& bad = read.data[1];
      ASSERT_TRUE(bad.unreadable);
      EXPECT_EQ(bad.historyId, c.historyId ? std::optional<std::string>(c.historyId)
                                           : std::optional<std::string>());
      EXPECT_EQ(bad.isDeleted, c.isDeleted);
      EXPECT_EQ(bad.lastModificationDate, c.lastModificationDate);
      EXPECT_FALSE(bad.dateOfCreation);
      EXPECT_FALSE(bad.driveDesignInputs);
      // The same record answered on its own (by its id) reads the same, by the same rule.
      EXPECT_EQ(shown(readRecord(c.record, chunk)), shown(bad));
    }
  }
}

// An answer that is one record (the service's record by id) is read as a listed record is,
// whatever the answer holds: it never fails the caller, and one that cannot be read keeps the
// outer members that can.
TEST(ListingReader, AnAnswerOfOneRecordGivesThatRecordWhateverItHolds) {
  const struct {
    const char* label;
    std::string answer;
    bool unreadable;
    const char* historyId;  // null: none
  } cases[] = {
      {"a good record, with blanks around it", " \n" + kGood + "\n ", false, "g"},
      {"empty", "", true, nullptr},
      {"blanks only", " \r\n\t", true, nullptr},
      {"null", "null", true, nullptr},
      {"a text", R"("historyId")", true, nullptr},
      {"an array", R"([{"historyId":"a"}])", true, nullptr},
      {"no JSON", "<html>busy</html>", true, nullptr},
      {"a closing bracket first", R"(]{"historyId":"a"})", true, nullptr},
      {"ended inside the record", R"({"historyId":"a","name":"Pu)", true, "a"},
      {"a second record after it", R"({"historyId":"a"} {"historyId":"b"})", true, "a"},
      {"bytes after a good record", kGood + "x", true, "g"},
      {"a word that ends the answer", "17", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
      DriveHistory read;
      ASSERT_NO_THROW(read = readRecord(c.answer, chunk)) << chunk;
      EXPECT_EQ(read.unreadable.has_value(), c.unreadable) << chunk;
      EXPECT_EQ(read.historyId, c.historyId ? std::optional<std::string>(c.historyId)
                                            : std::optional<std::string>())
          << chunk;
    }
  }
  EXPECT_EQ(shown(readRecord(kGood)), shown(DriveHistory::fromJson(Json::parse(kGood))));
}

// Only an answer that is no listing fails, with the reason.
TEST(ListingReader, OnlyAnAnswerThatIsNoListingFails) {
  const std::string many = [] {
    std::string records;
    for (int i = 0; i < 3; ++i) records += std::string(i ? "," : "") + R"({"historyId":"x"})";
    return R"({"data":[)" + records + R"(],"pagination":{}})";
  }();
  const struct {
    std::string answer;
    const char* reason;
  } cases[] = {
      {"", "the answer is no JSON object"},
      {"<html>busy</html>", "the answer is no JSON object"},
      {"[]", "the answer is no JSON object"},
      {R"({"pagination":{}})", "\"data\" is missing or no array"},
      {R"({"data":{},"pagination":{}})", "\"data\" is missing or no array"},
      {R"({"data":[]})", "\"pagination\" is missing"},
      {R"({"data":[],"pagination":[]})", "\"pagination\" is missing"},
      {R"({"data":[],"pagination":{"limit":"2"}})", "\"limit\" is not an integer"},
      {R"({"data":[],"data":[],"pagination":{}})", "\"data\" is given twice"},
      {R"({"data":[{"historyId":"x"})", "the answer ended before the listing did"},
      {R"({"data":[],"pagination":{}} {)", "other bytes follow the answer"},
      {R"({"data":[,],"pagination":{}})", "a value is missing"},
      {R"({"data":[{"historyId":"x"} x],"pagination":{}})", "the answer is not valid JSON"},
      {R"({"data":[],"pagination":{"next":")" + std::string(Reader::kMaxPaginationBytes, 'n') +
           R"("}})",
       "\"pagination\" is too large"},
      {many, "the page holds more records than were asked for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.substr(0, 80));
    try {
      readPage(c.answer, 0, 2);
      ADD_FAILURE() << "read as a listing";
    } catch (const MalformedAnswerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// However large a record, what is held while it passes stays within the record bound.
TEST(ListingReader, WhatIsHeldStaysBoundedWhateverTheRecordsSize) {
  Reader reader(10);
  reader.feed(R"({"data":[{"historyId":"big","name":")");
  const std::string chunk(1 << 20, 'a');
  std::size_t most = 0;
  for (int i = 0; i < 64; ++i) {
    reader.feed(chunk);
    most = std::max(most, reader.heldBytes());
  }
  reader.feed(R"(","isDeleted":true},)" + kGood + R"(],"pagination":{"next":""}})");
  EXPECT_LE(most, Reader::kMaxRecordBytes + 8192);
  const auto page = reader.finish();
  ASSERT_EQ(page.data.size(), 2u);
  EXPECT_TRUE(page.data[0].unreadable);
  EXPECT_EQ(page.data[0].historyId, "big");
  EXPECT_EQ(page.data[0].isDeleted, true);
  EXPECT_FALSE(page.data[1].unreadable);

  // A record answered on its own is held within the same bound.
  auto one = Reader::forOneRecord();
  one.feed(R"({"historyId":"big","name":")");
  most = 0;
  for (int i = 0; i < 64; ++i) {
    one.feed(chunk);
    most = std::max(most, one.heldBytes());
  }
  one.feed(R"(","isDeleted":true})");
  EXPECT_LE(most, Reader::kMaxRecordBytes + 8192);
  const DriveHistory big = one.finishOneRecord();
  EXPECT_TRUE(big.unreadable);
  EXPECT_EQ(big.historyId, "big");
  EXPECT_EQ(big.isDeleted, true);
}

TEST(AnswerTime, TheDateHeaderInItsPreferredFormOnly) {
  const struct {
    Headers headers;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {{{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 784111777},
      {{{"Content-Type", "application/json"}, {"date", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 0},
      {{{"DATE", "Tue, 29 Feb 2028 23:59:59 GMT"}}, 1835481599},
      {{{"Date", "Fri, 31 Dec 9999 23:59:59 GMT"}}, 253402300799},
      {{{"Date", "Sunday, 06-Nov-94 08:49:37 GMT"}}, std::nullopt},
      {{{"Date", "Sun Nov  6 08:49:37 1994"}}, std::nullopt},
      {{{"Date", "Sun, 06 Nov 1994 08:49:37 UTC"}}, std::nullopt},
      {{{"Date", "Sun, 06 Nox 1994 08:49:37 GMT"}}, std::nullopt},
      {{{"Date", "Sun, 06 Nov 1994 24:49:37 GMT"}}, std::nullopt},
      {{{"Date", "Sun, 06 Nov 10000 08:49:37 GMT"}}, std::nullopt},
      {{{"Dates", "Sun, 06 Nov 1994 08:49:37 GMT"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers.empty() ? "none" : c.headers.back().second);
    EXPECT_EQ(answerTime(c.headers), c.seconds);
  }
}

}  // namespace
}  // namespace zelq
