// The byte form of every stored record kind, as one table.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "object_store/binary_io.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/logging/app_events_logger_entity.h"
#include "store_test_support.h"

namespace quorvel_test {
namespace {

using object_store::BinaryReader;
using object_store::BinaryWriter;
using object_store::FormatError;
using object_store::RecordValue;
using object_store::Value;

// A stored record split into its (index, encoded value) pairs.
struct Pairs {
  std::uint8_t typeId = 0;
  std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> pairs;
};

struct AdapterCase {
  std::string kind;
  std::uint8_t typeId;
  std::vector<std::uint8_t> indices;
  std::function<std::shared_ptr<void>()> make;
  // Writes the record with its adapter.
  std::function<void(BinaryWriter&, const std::shared_ptr<void>&)> write;
  std::function<bool(const std::shared_ptr<void>&, const std::shared_ptr<void>&)> equal;
  // Field 0 written again with another value, and what the record then holds there.
  Value otherFirstField;
  std::function<bool(const std::shared_ptr<void>&)> holdsOtherFirstField;
};

template <typename T>
AdapterCase makeCase(std::string kind, std::uint8_t typeId, std::vector<std::uint8_t> indices,
                     std::function<std::shared_ptr<T>()> make, Value other,
                     std::function<bool(const T&)> holdsOther) {
  return AdapterCase{
      std::move(kind),
      typeId,
      std::move(indices),
      [make] { return std::static_pointer_cast<void>(make()); },
      [](BinaryWriter& w, const std::shared_ptr<void>& r) { w.writeRecordOf(typeid(T), r.get()); },
      [](const std::shared_ptr<void>& a, const std::shared_ptr<void>& b) {
        return *std::static_pointer_cast<T>(a) == *std::static_pointer_cast<T>(b);
      },
      std::move(other),
      [holdsOther](const std::shared_ptr<void>& r) {
        return holdsOther(*std::static_pointer_cast<T>(r));
      }};
}

std::vector<std::uint8_t> range(int n) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(i));
  return out;
}

std::vector<AdapterCase> cases() {
  using namespace quorvel;
  return {
      makeCase<DriveHistoryEntity>(
          "entity", 1, range(15), [] { return sampleEntity("1700000000123456"); }, Value("other"),
          [](const DriveHistoryEntity& e) { return e.historyId == "other"; }),
      makeCase<DriveHistoryEntity>(
          "entity with own-version marks", 1, range(16),
          [] {
            auto e = sampleEntity("srv-8");
            e->ownVersions = "0123456789abcdef,fedcba9876543210";
            return e;
          },
          Value("other"), [](const DriveHistoryEntity& e) { return e.historyId == "other"; }),
      makeCase<DriveHistoryEntity>(
          "entity without sub-records", 1, range(15),
          [] {
            auto e = sampleEntity("srv-9");
            e->newDriveDesignData = nullptr;
            e->energySavingsData = nullptr;
            e->selectedBelt = std::make_shared<std::vector<int>>();
            return e;
          },
          Value("other"), [](const DriveHistoryEntity& e) { return e.historyId == "other"; }),
      makeCase<DriveHistoryEntity>(
          "existing-drive entity", 1, range(15),
          [] {
            auto e = sampleEntity("srv-10");
            e->solutionType = "EXISTING_DRIVE_DESIGN";
            e->newDriveDesignData = nullptr;
            e->existingDriveDesignData = sampleExistingDesign();
            e->isDeleted = true;
            e->syncStatus = "deleted";
            return e;
          },
          Value("other"), [](const DriveHistoryEntity& e) { return e.historyId == "other"; }),
      makeCase<NewDriveDesignData>(
          "new design", 2, range(27), sampleNewDesign, Value(false),
          [](const NewDriveDesignData& d) { return !d.isElectricMotorStandard; }),
      makeCase<ExistingDriveDesignData>(
          "existing design", 4, range(25), sampleExistingDesign, Value(false),
          [](const ExistingDriveDesignData& d) { return !d.isVBelt; }),
      makeCase<ExistingDriveDesignData>(
          "existing design without optional units", 4, range(25),
          [] {
            auto d = sampleExistingDesign();
            d->driveDiameterUnit.reset();
            d->beltWidthUnit.reset();
            return d;
          },
          Value(false), [](const ExistingDriveDesignData& d) { return !d.isVBelt; }),
      makeCase<EnergySavingsData>(
          "energy", 6, range(3),
          [] {
            return std::make_shared<EnergySavingsData>(EnergySavingsData{40, 50, 0.12});
          },
          Value(1.5), [](const EnergySavingsData& d) { return d.hoursPerWeek == 1.5; }),
      makeCase<AppEventsLoggerEntity>(
          "queued screen view", 7, {0, 1, 2, 4},
          [] {
            auto e = std::make_shared<AppEventsLoggerEntity>();
            e->eventName = "login_screen";
            e->parameters =
                object_store::ValueMap{{"logged_at", "05/03/25 02:07 PM"}, {"platform", "windows"}};
            e->loggedAt = "05/03/25 02:07 PM";
            e->screenName = "login_screen";
            return e;
          },
          Value("other"), [](const AppEventsLoggerEntity& e) { return e.eventName == "other"; }),
      makeCase<AppEventsLoggerEntity>(
          "queued event without parameters", 7, {0, 1, 2, 4},
          [] {
            auto e = std::make_shared<AppEventsLoggerEntity>();
            e->eventName = "logout";
            e->loggedAt = "05/03/25 11:05 PM";
            return e;
          },
          Value("other"), [](const AppEventsLoggerEntity& e) { return e.eventName == "other"; }),
  };
}

class RecordAdapters : public ::testing::Test {
 protected:
  RecordAdapters() : database(folder.path().toStdString()) {
    quorvel::Database::registerAdapters(database);
  }
  const object_store::AdapterRegistry& registry() const { return database.registry(); }

  std::vector<std::uint8_t> encode(const AdapterCase& c, const std::shared_ptr<void>& record) {
    BinaryWriter writer(registry());
    c.write(writer, record);
    return writer.take();
  }
  Pairs split(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes, registry());
    EXPECT_EQ(reader.readByte(), 8);  // record tag
    Pairs out;
    out.typeId = reader.readByte();
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
      const std::uint8_t index = reader.readByte();
      const std::size_t start = bytes.size() - reader.remaining();
      reader.read();
      const std::size_t end = bytes.size() - reader.remaining();
      out.pairs.emplace_back(index,
                             std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(start),
                                                       bytes.begin() + static_cast<long>(end)));
    }
    EXPECT_EQ(reader.remaining(), 0u);
    return out;
  }
  std::vector<std::uint8_t> join(const Pairs& p) {
    std::vector<std::uint8_t> out = {8, p.typeId, static_cast<std::uint8_t>(p.pairs.size())};
    for (const auto& [index, value] : p.pairs) {
      out.push_back(index);
      out.insert(out.end(), value.begin(), value.end());
    }
    return out;
  }
  std::vector<std::uint8_t> encodeValue(const Value& value) {
    BinaryWriter writer(registry());
    writer.write(value);
    return writer.take();
  }
  std::shared_ptr<void> decode(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes, registry());
    return reader.read().as<RecordValue>().object;
  }

  QTemporaryDir folder;
  object_store::Database database;
};

TEST_F(RecordAdapters, TypeIdsAreExactlyTheFiveKinds) {
  EXPECT_EQ(registry().typeIds(), (std::vector<std::uint8_t>{1, 2, 4, 6, 7}));
}

TEST_F(RecordAdapters, EveryKindWritesAllItsFieldsInOrderAndReadsBackEqual) {
  for (const AdapterCase& c : cases()) {
    SCOPED_TRACE(c.kind);
    const auto record = c.make();
    const auto bytes = encode(c, record);
    const Pairs pairs = split(bytes);
    EXPECT_EQ(pairs.typeId, c.typeId);
    std::vector<std::uint8_t> indices;
    for (const auto& [index, value] : pairs.pairs) indices.push_back(index);
    EXPECT_EQ(indices, c.indices);
    const auto back = decode(bytes);
    EXPECT_NE(back, record);
    EXPECT_TRUE(c.equal(back, record));
  }
}

// The marks of this computer's own versions survive a restart; a record without marks keeps
// the 15 pairs every reader knows.
TEST_F(RecordAdapters, OwnVersionMarksReadBackAndAreLeftOutWhenThereAreNone) {
  for (const AdapterCase& c : cases()) {
    if (c.typeId != quorvel::DriveHistoryEntityAdapter::kTypeId) continue;
    SCOPED_TRACE(c.kind);
    const auto record = std::static_pointer_cast<quorvel::DriveHistoryEntity>(c.make());
    const auto back =
        std::static_pointer_cast<quorvel::DriveHistoryEntity>(decode(encode(c, record)));
    EXPECT_EQ(back->ownVersions, record->ownVersions);
  }
}

TEST_F(RecordAdapters, AbsentSubRecordsAndOptionalTextsAreWrittenAsNull) {
  const std::vector<std::uint8_t> null = {0};
  for (const AdapterCase& c : cases()) {
    SCOPED_TRACE(c.kind);
    const Pairs pairs = split(encode(c, c.make()));
    if (c.kind == "entity without sub-records") {
      for (int i : {9, 10, 11}) EXPECT_EQ(pairs.pairs[i].second, null) << i;
      EXPECT_NE(pairs.pairs[8].second, null);  // an empty belt list is a list
    } else if (c.kind == "entity") {
      EXPECT_NE(pairs.pairs[9].second, null);
      EXPECT_EQ(pairs.pairs[10].second, null);
      EXPECT_NE(pairs.pairs[11].second, null);
    } else if (c.kind == "existing design without optional units") {
      EXPECT_EQ(pairs.pairs[22].second, null);
      EXPECT_EQ(pairs.pairs[23].second, null);
    } else if (c.kind == "queued event without parameters") {
      EXPECT_EQ(pairs.pairs[1].second, null);
      EXPECT_EQ(pairs.pairs[3].second, null);  // index 4
    }
  }
}

TEST_F(RecordAdapters, UnknownIndicesAreIgnoredAndARepeatedIndexKeepsTheLast) {
  for (const AdapterCase& c : cases()) {
    SCOPED_TRACE(c.kind);
    const auto record = c.make();
    Pairs pairs = split(encode(c, record));
    Pairs withExtra = pairs;
    withExtra.pairs.insert(withExtra.pairs.begin() + 1, {200, encodeValue(Value("future"))});
    // Index 3 is not a field of the queued event.
    if (c.typeId == 7) withExtra.pairs.push_back({3, encodeValue(Value(std::int64_t{5}))});
    EXPECT_TRUE(c.equal(decode(join(withExtra)), record));

    Pairs repeated = pairs;
    repeated.pairs.push_back({0, encodeValue(c.otherFirstField)});
    EXPECT_TRUE(c.holdsOtherFirstField(decode(join(repeated))));
  }
}

TEST_F(RecordAdapters, AMissingOrMistypedRequiredFieldOrAShortInputFails) {
  for (const AdapterCase& c : cases()) {
    SCOPED_TRACE(c.kind);
    const auto bytes = encode(c, c.make());
    Pairs withoutFirst = split(bytes);
    withoutFirst.pairs.erase(withoutFirst.pairs.begin());
    EXPECT_THROW(decode(join(withoutFirst)), FormatError);

    Pairs mistyped = split(bytes);
    mistyped.pairs[0].second = encodeValue(Value(std::vector<std::int64_t>{1}));
    EXPECT_THROW(decode(join(mistyped)), FormatError);

    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      try {
        decode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        ADD_FAILURE() << "read a record cut at " << cut;
      } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Not enough bytes available.");
      }
    }
  }
}

TEST_F(RecordAdapters, EntityOptionalSubRecordsOfTheWrongKindFail) {
  // An energy block where the new-design sub-record belongs must not be taken for one.
  auto entity = sampleEntity("x");
  const AdapterCase c = cases().front();
  Pairs pairs = split(encode(c, entity));
  BinaryWriter writer(registry());
  writer.writeRecord(entity->energySavingsData);
  pairs.pairs[9].second = writer.take();
  EXPECT_THROW(decode(join(pairs)), FormatError);
}

}  // namespace
}  // namespace quorvel_test
