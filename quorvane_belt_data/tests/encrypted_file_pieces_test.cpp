#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/catalogue_stream_reader.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

const std::string kPiecesIv = "AAECAwQFBgcICQoLDA0ODw==";
const std::string kKey = "0123456789abcdef0123456789ABCDEF";
const std::string kAsset = "packages/quorvane_belt_data/assets/x_data.txt";

// Everything a source hands over, read in rooms of `room` bytes.
std::string drain(CatalogueTextSource& source, std::size_t room) {
  std::vector<char> buffer(room);
  std::string text;
  for (std::size_t got = 0; (got = source.read(buffer.data(), room)) > 0;) {
    text.append(buffer.data(), got);
  }
  return text;
}

// The text of the file read whole, or the error that reading tells.
std::string readWhole(std::string_view key, std::string_view iv) {
  try {
    LargeBuffer buffer;
    return "text: " +
           std::string(EncryptedFileProvider().readContentsInto(kAsset, key, iv, buffer));
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
}

// The text read in pieces; its invalid UTF-8 is repaired as reading whole repairs it (the token
// reader refuses such text, so it never reaches a row).
// With `aheadFrom` 0 the file is decrypted ahead on a helper thread.
std::string readInPieces(std::string_view key, std::string_view iv, std::size_t piece,
                         std::size_t room,
                         std::size_t aheadFrom = EncryptedFilePieces::kNeverAhead) {
  EncryptedFilePieces pieces(kAsset, key, iv, piece, aheadFrom);
  const std::string text = drain(pieces, room);
  EXPECT_EQ(pieces.read(std::vector<char>(room).data(), room), 0u) << "nothing after the end";
  if (!pieces.complete()) return "incomplete";
  return "text: " + CatalogueCipher::repairUtf8(text);
}

// Piece sizes from a single base64 group (three bytes, so that every boundary falls inside a
// block, the padding included) to the default.
const std::size_t kFilePieceSizes[] = {4, 8, 12, 20, 44, 64, 4096, EncryptedFilePieces::kPiece};

// The two ways of reading in pieces: decrypted as read, and decrypted ahead on a helper thread.
const std::size_t kAheadFrom[] = {EncryptedFilePieces::kNeverAhead, 0};

// A file read in pieces gives exactly the text it gives read whole, whatever the piece and room
// sizes and the padding length, and whether it is decrypted ahead; the digest beside it changes
// nothing.
TEST(EncryptedFilePieces, GiveTheWholeTextForEveryPieceSizeAndPadding) {
  test_support::TempDir root;
  AssetReader::setAssetRoot(root.path());
  for (std::size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 47, 100, 250, 5000}) {
    std::string plain = "{\"A\": [";
    while (plain.size() + 3 < length) plain += std::to_string(plain.size() % 10);
    plain = (plain + "]}").substr(0, std::max<std::size_t>(length, 1));
    const std::string packed = CatalogueCipher::encryptFile(plain, kKey, kPiecesIv);
    for (bool withDigest : {false, true}) {
      root.write(kAsset, packed);
      std::filesystem::remove(root.path() / (kAsset + ".sha256"));
      if (withDigest)
        root.write(kAsset + ".sha256", CatalogueDigest::digestText(packed, "x_data.txt"));
      ASSERT_EQ(readWhole(kKey, kPiecesIv), "text: " + plain);
      for (std::size_t piece : kFilePieceSizes) {
        for (std::size_t room :
             {CatalogueTextSource::kMinRoom, std::size_t{67}, std::size_t{1} << 15}) {
          for (std::size_t aheadFrom : kAheadFrom) {
            SCOPED_TRACE("length " + std::to_string(length) + ", piece " + std::to_string(piece) +
                         ", room " + std::to_string(room) + (withDigest ? ", digest" : "") +
                         (aheadFrom == 0 ? ", ahead" : ""));
            EXPECT_EQ(readInPieces(kKey, kPiecesIv, piece, room, aheadFrom), "text: " + plain);
          }
        }
      }
    }
  }
}

// Every fault of a file, at every position, with every piece size, decrypted as read or ahead:
// read in pieces, the file is complete exactly when reading it whole gives a text, and then gives
// that text. A file that is not complete is read whole by the load, which tells its error.
TEST(EncryptedFilePieces, AreCompleteExactlyWhenTheWholeFileReads) {
  test_support::TempDir root;
  AssetReader::setAssetRoot(root.path());
  const std::string plain =
      R"j({"BASICSECTIONDATA": [{"Section": "A", "Pitch [mm]": "5.08"}], "X": [1, 2, 3]})j";
  const std::string good = CatalogueCipher::encryptFile(plain, kKey, kPiecesIv);
  struct Variant {
    std::string label;
    std::string content;  // absent file when it is "-"
    std::string key = kKey;
    std::string iv = kPiecesIv;
  };
  std::vector<Variant> variants = {
      {"good", good},
      {"missing", "-"},
      {"empty", ""},
      {"line break", good + "\n"},
      {"a group more", good + "AAAA"},
      {"padding only", "===="},
      {"wrong key", good, "another key"},
      {"non-ASCII key", good, "cl\xC3\xA9"},
      {"key too long", good, std::string(33, 'k')},
      {"another vector", good, kKey, "DwAAAAAAAAAAAAAAAAAAAA=="},
      {"vector not base64", good, kKey, "not a vector!"},
      {"vector too short", good, kKey, "AAECAwQFBgcICQoLDA0O"},
      {"padding of the next file", CatalogueCipher::encryptFile(plain + " ", kKey, kPiecesIv)},
  };
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (char replacement : {'*', '=', good[at] == 'A' ? 'B' : 'A'}) {
      std::string changed = good;
      changed[at] = replacement;
      variants.push_back(
          {"'" + std::string(1, replacement) + "' at " + std::to_string(at), changed});
    }
    variants.push_back({"cut to " + std::to_string(at), good.substr(0, at)});
  }
  // Each byte of the ciphertext's last two blocks (the padding among them) flipped.
  const std::string cipherText = CatalogueCipher::base64Decode(good);
  for (std::size_t fromEnd = 1; fromEnd <= 32; ++fromEnd) {
    std::string flipped = cipherText;
    flipped[flipped.size() - fromEnd] = static_cast<char>(flipped[flipped.size() - fromEnd] ^ 0x11);
    variants.push_back({"byte flipped " + std::to_string(fromEnd) + " from the end",
                        CatalogueCipher::base64Encode(flipped)});
  }
  for (const Variant& v : variants) {
    // Without a digest, with the digest of the intact file and with a digest of its own.
    for (int digest = 0; digest < 3; ++digest) {
      std::filesystem::remove(root.path() / kAsset);
      std::filesystem::remove(root.path() / (kAsset + ".sha256"));
      if (v.content != "-") root.write(kAsset, v.content);
      if (digest > 0) {
        root.write(kAsset + ".sha256",
                   CatalogueDigest::digestText(digest == 1 ? good : v.content, "x_data.txt"));
      }
      const std::string whole = readWhole(v.key, v.iv);
      const std::string expected = whole.starts_with("text: ") ? whole : "incomplete";
      for (std::size_t piece : {4, 8, 12, 4096}) {
        for (std::size_t aheadFrom : kAheadFrom) {
          EXPECT_EQ(readInPieces(v.key, v.iv, piece, CatalogueTextSource::kMinRoom, aheadFrom),
                    expected)
              << v.label << ", digest " << digest << ", pieces of " << piece
              << (aheadFrom == 0 ? ", ahead" : "") << "; whole: " << whole;
        }
      }
    }
    if (::testing::Test::HasFailure()) break;  // one case tells enough
  }
}

// The sample catalogues read in pieces by the token reader give the rows read from the whole
// text.
TEST(EncryptedFilePieces, SampleCataloguesReadInPiecesAsFromTheWholeText) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  for (FileType type : allFileTypes) {
    SCOPED_TRACE(toString(type));
    const std::string asset = CatalogueRelease::assetKey(type);
    const std::string iv(CatalogueRelease::initialisationVector(type));
    LargeBuffer buffer;
    const std::string_view whole = EncryptedFileProvider().readContentsInto(asset, key, iv, buffer);
    EncryptedFilePieces pieces(asset, key, iv);
    if (type == FileType::dravik || type == FileType::ostrel) {
      const std::optional<VBeltData> data = vBeltDataFromPieces(pieces);
      ASSERT_TRUE(data.has_value());
      EXPECT_TRUE(*data == vBeltDataFromJson(whole));
    } else if (type == FileType::shaft) {
      const std::optional<ShaftData> data = shaftDataFromPieces(pieces);
      ASSERT_TRUE(data.has_value());
      EXPECT_TRUE(*data == shaftDataFromJson(whole));
    } else {
      const std::optional<SyncBeltData> data = syncBeltDataFromPieces(pieces);
      ASSERT_TRUE(data.has_value());
      EXPECT_TRUE(*data == syncBeltDataFromJson(whole));
    }
  }
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A reload of a file that reads in pieces but fails a check of the whole file at its end (its
// digest, its padding, its length) tells the error of reading it whole, and the catalogue loaded
// before stays: the rows read in pieces are dropped.
void expectReloadFailingAtTheEndKeepsTheEarlierCatalogue(FileType type,
                                                         const LoadOptions& options) {
  BeltDataProvider& provider = BeltDataProvider::instance();
  provider.resetForTests();
  const std::string key = test_support::sampleCatalogueKey();
  const std::string asset = CatalogueRelease::assetKey(type);
  const std::string iv(CatalogueRelease::initialisationVector(type));
  const std::string digestKey = asset + std::string(CatalogueDigest::kSuffix);
  const std::string packed = fileBytes(test_support::sampleAssetDir() / asset);
  const std::string digest = fileBytes(test_support::sampleAssetDir() / digestKey);
  ASSERT_FALSE(digest.empty());
  test_support::TempDir root;
  root.write(asset, packed);
  root.write(digestKey, digest);
  AssetReader::setAssetRoot(root.path());
  provider.loadBeltDataFromAssets(asset, type, key, options);
  const CatalogueEntry before = provider.beltData().at(type);

  // A digit in the second half of the text becomes another digit: the text still reads.
  const std::string plain = CatalogueCipher::decryptFile(packed, key, iv);
  const std::size_t digit = plain.find_first_of("0123456789", plain.size() / 2);
  ASSERT_NE(digit, std::string::npos);
  std::string bytes = CatalogueCipher::base64Decode(packed);
  bytes[digit] = static_cast<char>(bytes[digit] ^ 0x01);
  const std::string digitChanged = CatalogueCipher::base64Encode(bytes);
  const std::string changedText = CatalogueCipher::decryptFile(digitChanged, key, iv);
  if (type == FileType::shaft) {
    ASSERT_FALSE(shaftDataFromJson(changedText) ==
                 *std::get<std::shared_ptr<const ShaftData>>(before));
  } else {
    ASSERT_FALSE(syncBeltDataFromJson(changedText) ==
                 *std::get<std::shared_ptr<const SyncBeltData>>(before));
  }
  bytes = CatalogueCipher::base64Decode(packed);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x10);
  const std::string paddingChanged = CatalogueCipher::base64Encode(bytes);
  bytes.resize(bytes.size() - 16);
  const std::string lastBlockCut = CatalogueCipher::base64Encode(bytes);

  const std::string file = " (" + assetFileName(type) + ")";
  const struct {
    const char* label;
    std::string content;
    bool keepDigest;
    std::string error;
  } cases[] = {
      {"a digit changed", digitChanged, true,
       "Decryption failed: damaged file: it does not match its digest" + file},
      {"the padding changed", paddingChanged, false,
       "Decryption failed: damaged file: invalid padding" + file},
      {"the last block cut off", lastBlockCut, false,
       "Decryption failed: damaged file: invalid padding" + file},
      {"a line break appended", packed + "\n", false,
       "Decryption failed: damaged file: Invalid base64 text: length " +
           std::to_string(packed.size() + 1) + " is not a multiple of 4" + file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    root.write(asset, c.content);
    std::filesystem::remove(root.path() / digestKey);
    if (c.keepDigest) root.write(digestKey, digest);
    try {
      provider.loadBeltDataFromAssets(asset, type, key, options);
      ADD_FAILURE() << "loaded";
    } catch (const CatalogueDamagedError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
    EXPECT_TRUE(provider.beltData().at(type) == before);
  }
  provider.resetForTests();
}

TEST(EncryptedFilePieces, ReloadFailingAtTheEndKeepsTheEarlierCatalogue) {
  expectReloadFailingAtTheEndKeepsTheEarlierCatalogue(FileType::shaft, {});
}

// The same when the file is decrypted ahead (a file of more pieces than are decrypted ahead): the
// faults show only once the parser has read every row, and the rows are still dropped.
TEST(EncryptedFilePieces, ReloadFailingAtTheEndWhenDecryptedAheadKeepsTheEarlierCatalogue) {
  expectReloadFailingAtTheEndKeepsTheEarlierCatalogue(FileType::talvyn, {.decryptAheadFrom = 0});
}

// A reader that stops early (a row the token reader refuses) leaves the helper thread still
// decoding; it is stopped before its file and buffer go, whatever the number of pieces read.
TEST(EncryptedFilePieces, ReadAheadStopsWhenTheReaderStopsEarly) {
  test_support::TempDir root;
  AssetReader::setAssetRoot(root.path());
  std::string plain = "{\"A\": [";
  while (plain.size() < 200000) plain += "1, ";
  plain += "1]}";
  root.write(kAsset, CatalogueCipher::encryptFile(plain, kKey, kPiecesIv));
  for (std::size_t reads = 0; reads < 6; ++reads) {
    SCOPED_TRACE(reads);
    EncryptedFilePieces pieces(kAsset, kKey, kPiecesIv, 64, 0);
    ASSERT_TRUE(pieces.readsAhead());
    std::vector<char> buffer(CatalogueTextSource::kMinRoom);
    std::string text;
    for (std::size_t read = 0; read < reads; ++read) {
      text.append(buffer.data(), pieces.read(buffer.data(), buffer.size()));
    }
    EXPECT_EQ(text, plain.substr(0, text.size()));
    EXPECT_FALSE(pieces.complete());
  }
}

// The sample catalogues decrypted ahead give the rows read as they are decrypted.
TEST(EncryptedFilePieces, SampleCataloguesDecryptedAheadReadAsWithout) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  for (FileType type : {FileType::dravik, FileType::talvyn, FileType::shaft}) {
    SCOPED_TRACE(toString(type));
    const std::string asset = CatalogueRelease::assetKey(type);
    const std::string iv(CatalogueRelease::initialisationVector(type));
    EncryptedFilePieces plain(asset, key, iv);
    EncryptedFilePieces ahead(asset, key, iv, EncryptedFilePieces::kPiece, 0);
    ASSERT_TRUE(ahead.readsAhead());
    ASSERT_FALSE(plain.readsAhead());
    if (type == FileType::dravik) {
      const std::optional<VBeltData> expected = vBeltDataFromPieces(plain);
      const std::optional<VBeltData> data = vBeltDataFromPieces(ahead);
      ASSERT_TRUE(expected.has_value() && data.has_value());
      EXPECT_TRUE(*data == *expected);
    } else if (type == FileType::shaft) {
      const std::optional<ShaftData> expected = shaftDataFromPieces(plain);
      const std::optional<ShaftData> data = shaftDataFromPieces(ahead);
      ASSERT_TRUE(expected.has_value() && data.has_value());
      EXPECT_TRUE(*data == *expected);
    } else {
      const std::optional<SyncBeltData> expected = syncBeltDataFromPieces(plain);
      const std::optional<SyncBeltData> data = syncBeltDataFromPieces(ahead);
      ASSERT_TRUE(expected.has_value() && data.has_value());
      EXPECT_TRUE(*data == *expected);
    }
  }
}

}  // namespace
}  // namespace quorvane
