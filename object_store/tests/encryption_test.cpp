#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "object_store/box_cipher.h"
#include "object_store/database.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;

std::vector<std::uint8_t> keyOf(std::uint8_t fill, std::size_t size = 32) {
  return std::vector<std::uint8_t>(size, fill);
}

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> storedPayload(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT payload FROM records LIMIT 1", -1, &st, nullptr);
  std::vector<char> out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(st, 0));
    out.assign(data, data + sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class BoxEncryption : public ::testing::Test {
 protected:
  void SetUp() override {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("secret", keyOf(7));
    box->put("a", makeNote("plain words that must not show", 1, "tag words"));
    box->put(Key(3), makeNote("second", 2));
  }
  std::filesystem::path boxFile() const { return folder.path() / "secret.qvbox"; }
  StoreError::Kind openFails(const std::optional<std::vector<std::uint8_t>>& key) {
    Database db(folder.path());
    registerTestAdapters(db);
    try {
      db.openBox<Note>("secret", key);
    } catch (const StoreError& e) {
      return e.kind();
    }
    ADD_FAILURE() << "the box opened";
    return StoreError::Kind::io;
  }
  void expectIntact() {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("secret", keyOf(7));
    ASSERT_EQ(box->length(), 2u);
    EXPECT_EQ(box->get("a")->title, "plain words that must not show");
    EXPECT_EQ(box->get(Key(3))->count, 2);
  }
  TempFolder folder;
};

TEST_F(BoxEncryption, NoPlainTextReachesTheFile) {
  const auto bytes = fileBytes(boxFile());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("plain words"), std::string::npos);
  EXPECT_EQ(text.find("tag words"), std::string::npos);
  expectIntact();
}

TEST_F(BoxEncryption, WrongKeysFailWithoutTouchingTheFile) {
  const auto before = fileBytes(boxFile());
  EXPECT_EQ(openFails(keyOf(8)), StoreError::Kind::undecryptable);
  EXPECT_EQ(openFails(std::nullopt), StoreError::Kind::undecryptable);
  EXPECT_EQ(openFails(keyOf(7, 31)), StoreError::Kind::invalidArgument);
  EXPECT_EQ(openFails(keyOf(7, 33)), StoreError::Kind::invalidArgument);
  EXPECT_EQ(fileBytes(boxFile()), before);
  expectIntact();
}

TEST_F(BoxEncryption, AFlippedByteInARecordIsDetectedAndNothingIsRewritten) {
  const auto payload = storedPayload(boxFile());
  ASSERT_GT(payload.size(), 28u);
  auto bytes = fileBytes(boxFile());
  const auto at = std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end());
  ASSERT_NE(at, bytes.end());
  const std::size_t offset = static_cast<std::size_t>(at - bytes.begin()) + payload.size() / 2;
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
  writeFileBytes(boxFile(), bytes);

  EXPECT_EQ(openFails(keyOf(7)), StoreError::Kind::damaged);
  EXPECT_EQ(fileBytes(boxFile()), bytes);
}

TEST_F(BoxEncryption, ARecordMovedToAnotherKeyOrBoxIsDetected) {
  // Swap the two payloads: each is sealed with its own key as associated data.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(boxFile().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TEMP TABLE t AS SELECT key, payload FROM records;"
                         "UPDATE records SET payload = (SELECT payload FROM t WHERE t.key <> "
                         "records.key);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(openFails(keyOf(7)), StoreError::Kind::damaged);

  // A file copied under another box name is not that box.
  std::filesystem::copy_file(boxFile(), folder.path() / "other.qvbox");
  Database other(folder.path());
  registerTestAdapters(other);
  try {
    other.openBox<Note>("other", keyOf(7));
    ADD_FAILURE() << "a copied box opened under another name";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::damaged);
  }
}

TEST_F(BoxEncryption, AFileThatIsNoDatabaseIsReportedAndKept) {
  const std::vector<char> junk(4096, 'j');
  writeFileBytes(boxFile(), junk);
  EXPECT_EQ(openFails(keyOf(7)), StoreError::Kind::damaged);
  EXPECT_EQ(fileBytes(boxFile()), junk);
}

TEST(BoxCipher, SealsWithAFreshNonceAndRejectsOtherAssociatedData) {
  const object_store::BoxCipher cipher(keyOf(1));
  const std::vector<std::uint8_t> plain = {1, 2, 3};
  const std::vector<std::uint8_t> aad = {'b', 0, 'k'};
  const auto a = cipher.seal(plain, aad);
  const auto b = cipher.seal(plain, aad);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 12u + 3u + 16u);
  EXPECT_EQ(cipher.open(a, aad), plain);
  EXPECT_EQ(cipher.open(a, {'b', 0, 'x'}), std::nullopt);
  EXPECT_EQ(object_store::BoxCipher(keyOf(2)).open(a, aad), std::nullopt);
  EXPECT_EQ(cipher.open(std::vector<std::uint8_t>(a.begin(), a.begin() + 20), aad), std::nullopt);
  EXPECT_NE(object_store::generateSecureKey(), object_store::generateSecureKey());
  EXPECT_EQ(object_store::generateSecureKey().size(), 32u);
}

}  // namespace
}  // namespace object_store_test
