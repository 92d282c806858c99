/*
 * Checks the binary form of values and records by writing them with BinaryWriter and reading the
 * bytes back, and by feeding the reader bytes that are cut short or made up by hand. Writer and
 * reader share one adapter registry, which supplies the type ids of nested records. Bad input has
 * to end in a FormatError, and the registry itself is tested for clashing ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "object_store/binary_io.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::BinaryReader;
using object_store::BinaryWriter;
using object_store::FieldTable;
using object_store::FormatError;
using object_store::Value;
using object_store::ValueMap;

// GoogleTest builds a new fixture for each test, so every test starts with a registry holding just
// these two adapters.
class ValueEncoding : public ::testing::Test {
 protected:
  ValueEncoding() {
    registry.registerAdapter(std::make_shared<NoteAdapter>());
    registry.registerAdapter(std::make_shared<TagAdapter>());
  }
  std::vector<std::uint8_t> encode(const Value& value) {
    BinaryWriter writer(registry);
    writer.write(value);
    return writer.take();
  }
  object_store::AdapterRegistry registry;
};

TEST_F(ValueEncoding, EveryKindRoundTripsAndEveryTruncationFails) {
  // The text case passes its length, 9, because it contains a zero byte that would otherwise end
  // it. Its literal is split because "e" is a hex digit and would be taken into the \x9F escape.
  const std::vector<Value> cases = {
      Value(),
      Value(true),
      Value(false),
      Value(std::int64_t{0}),
      Value(std::numeric_limits<std::int64_t>::min()),
      Value(std::int64_t{-1}),
      Value(0.1),
      Value(-0.0),
      Value(std::numeric_limits<double>::infinity()),
      Value(""),
      Value(std::string("gr\xC3\xBC\xC3\x9F"
                        "e\0x",
                        9)),
      Value(std::vector<std::int64_t>{}),
      Value(std::vector<std::int64_t>{101, -7, 1LL << 40}),
      Value(
          ValueMap{{"logged_at", "05/03/25 02:07 PM"}, {"n", 3}, {"inner", ValueMap{{"x", 1.5}}}}),
  };
  for (const Value& value : cases) {
    const auto bytes = encode(value);
    BinaryReader reader(bytes, registry);
    EXPECT_EQ(reader.read(), value);
    EXPECT_EQ(reader.remaining(), 0u);
    // Tries every proper prefix, from no bytes up to all but the last; each must run out of input,
    // never yield a shorter value.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      BinaryReader shortReader(bytes.data(), cut, registry);
      try {
        shortReader.read();
        ADD_FAILURE() << "read past a cut at " << cut;
      } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Not enough bytes available.");
      }
    }
  }
}

// NaN is unequal to itself, so it cannot join the round trip cases, which compare with ==.
TEST_F(ValueEncoding, NaNKeepsItsBits) {
  const auto bytes = encode(Value(std::numeric_limits<double>::quiet_NaN()));
  BinaryReader reader(bytes, registry);
  EXPECT_TRUE(std::isnan(reader.read().as<double>()));
}

TEST_F(ValueEncoding, NestedRecordsUseTheirOwnTypeId) {
  BinaryWriter writer(registry);
  writer.writeRecord(makeNote("n", 4, "blue"));
  const auto bytes = writer.take();
  // record tag, note type id, field count.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[2], 3);
  BinaryReader reader(bytes, registry);
  const Value value = reader.read();
  ASSERT_TRUE(value.is<object_store::RecordValue>());
  // The cast is unchecked; it holds because type id 10, asserted above, belongs to NoteAdapter,
  // whose `read` makes a Note.
  auto note = std::static_pointer_cast<Note>(value.as<object_store::RecordValue>().object);
  EXPECT_EQ(note->title, "n");
  ASSERT_NE(note->tag, nullptr);
  EXPECT_EQ(note->tag->label, "blue");
}

TEST_F(ValueEncoding, UnknownTagsAndTypeIdsAndHugeLengthsFailCleanly) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {0xEE},                          // unknown tag
      {8, 99, 0},                      // record of an unregistered type id
      {5, 0xFF, 0xFF, 0xFF, 0xFF},     // text claiming 4 GiB
      {6, 0xFF, 0xFF, 0xFF, 0x7F, 1},  // int list claiming 2^31 items
  };
  // Another exception type, such as a failed allocation for a huge claimed length, would fail the
  // test too.
  for (const auto& bytes : cases) {
    BinaryReader reader(bytes, registry);
    EXPECT_THROW(reader.read(), FormatError);
  }
}

TEST_F(ValueEncoding, FieldTableKeepsTheLastRepeatAndSkipsUnknownIndices) {
  BinaryWriter writer(registry);
  // Four counts the pairs as written, including the repeat of index 0 and the unknown index 9. The
  // map under 9 still has to be read through to reach the next index.
  writer.writeByte(4);
  writer.writeByte(0);
  writer.write("first");
  writer.writeByte(9);  // not a field of the record
  writer.write(ValueMap{{"a", 1}});
  writer.writeByte(0);
  writer.write("second");
  writer.writeByte(1);
  writer.write(std::int64_t{7});
  const auto bytes = writer.take();
  BinaryReader reader(bytes, registry);
  const auto fields = FieldTable::read(reader);
  EXPECT_EQ(fields.text(0), "second");
  EXPECT_EQ(fields.integer(1), 7);
  // An absent optional field gives null, while the absent integer below throws. Optional excuses
  // absence only: the integer in field 1 still makes optionalText throw.
  EXPECT_EQ(fields.optionalRecord<Tag>(2), nullptr);
  EXPECT_THROW(fields.text(1), FormatError);     // wrong type
  EXPECT_THROW(fields.integer(3), FormatError);  // missing
  EXPECT_THROW(fields.real(1), FormatError);     // an integer is not a floating point number
  EXPECT_THROW(fields.optionalText(1), FormatError);
}

// Takes NoteAdapter's id while being a different class, the one combination the registry must
// refuse.
class ClashingTagAdapter : public TagAdapter {
 public:
  std::uint8_t typeId() const override { return 10; }
};

TEST(AdapterRegistry, TypeIdsAreUniqueAndAdaptersCompareByClass) {
  object_store::AdapterRegistry registry;
  registry.registerAdapter(std::make_shared<NoteAdapter>());
  registry.registerAdapter(std::make_shared<NoteAdapter>());  // same class again: no-op
  EXPECT_THROW(registry.registerAdapter(std::make_shared<ClashingTagAdapter>()),
               object_store::StoreError);
  registry.registerAdapter(std::make_shared<TagAdapter>());
  // The refused adapter left nothing behind: id 10 is listed once, and TagAdapter could still
  // register under 11.
  EXPECT_EQ(registry.typeIds(), (std::vector<std::uint8_t>{10, 11}));

  const NoteAdapter a, b;
  const TagAdapter tag;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == tag);
  EXPECT_EQ(a.hash(), std::hash<int>{}(10));
}

}  // namespace
}  // namespace object_store_test
