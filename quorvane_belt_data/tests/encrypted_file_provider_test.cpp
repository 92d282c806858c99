#include "quorvane_belt_data/provider/encrypted_file_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

const std::string kIv = "AAECAwQFBgcICQoLDA0ODw==";
const std::string kKey32 = "0123456789abcdef0123456789ABCDEF";

std::string decryptionFailure(const EncryptedFileProvider& file, const std::string& key,
                              const std::string& iv) {
  try {
    file.getContents(key, iv);
  } catch (const CatalogueStateError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(EncryptedFileProvider, GetContentsBeforeLoadContentFails) {
  EncryptedFileProvider file;
  try {
    file.getContents("key", kIv);
    FAIL() << "no error";
  } catch (const CatalogueStateError& error) {
    EXPECT_STREQ(error.what(), "File not loaded. Call loadFile() first.");
  }
}

TEST(EncryptedFileProvider, LoadsTheAssetTextUnchanged) {
  test_support::TempDir root;
  root.write("packages/quorvane_belt_data/assets/x_data.txt", "QUJD\n");
  AssetReader::setAssetRoot(root.path());
  EncryptedFileProvider file;
  file.loadContent("packages/quorvane_belt_data/assets/x_data.txt");
  EXPECT_EQ(file.content, "QUJD\n");
  EncryptedFileProvider missing;
  EXPECT_THROW(missing.loadContent("packages/quorvane_belt_data/assets/none.txt"), AssetReadError);
  EXPECT_FALSE(missing.content.has_value());
}

TEST(EncryptedFileProvider, KeyOfThirtyTwoCharactersIsUsedUnchangedAndLongerKeysFail) {
  const std::string plain = R"({"SHAFTDIAMETERSMETRIC": []})";
  EncryptedFileProvider file;
  file.content = CatalogueCipher::encryptFile(plain, kKey32, kIv);
  EXPECT_EQ(file.getContents(kKey32, kIv), plain);
  EXPECT_EQ(decryptionFailure(file, kKey32 + "x", kIv).rfind("Decryption failed: ", 0), 0u);

  // A short key is padded with blanks, so the same text with explicit blanks is the same key.
  file.content = CatalogueCipher::encryptFile(plain, "short", kIv);
  EXPECT_EQ(file.getContents("short" + std::string(27, ' '), kIv), plain);
}

TEST(EncryptedFileProvider, BadInputFailsWithDecryptionFailed) {
  const std::string good = CatalogueCipher::encryptFile(std::string(40, 'x'), kKey32, kIv);
  struct Case {
    const char* name;
    std::string content;
    std::string key;
    std::string iv;
  };
  const std::vector<Case> cases = {
      {"empty file", "", kKey32, kIv},
      {"length not a multiple of 16", CatalogueCipher::base64Encode(std::string(20, 'x')), kKey32,
       kIv},
      {"truncated base64", good.substr(0, good.size() - 1), kKey32, kIv},
      {"line break", good + "\n", kKey32, kIv},
      {"wrong key", good, "another key", kIv},
      {"non-ASCII key", good, "cl\xC3\xA9", kIv},
      {"iv not base64", good, kKey32, "not a vector!"},
      {"iv too short", good, kKey32, "AAECAwQFBgcICQoLDA0O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptedFileProvider file;
    file.content = c.content;
    std::string message = decryptionFailure(file, c.key, c.iv);
    EXPECT_EQ(message.rfind("Decryption failed: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Decryption failed: ").size());
  }
}

// What one way of reading gave: the text, or the error's kind and message.
template <class Read>
std::string outcomeOf(Read read) {
  try {
    return "text: " + read();
  } catch (const CatalogueKeyError& error) {
    return std::string("key error: ") + error.what();
  } catch (const CatalogueDamagedError& error) {
    return std::string("damaged: ") + error.what();
  } catch (const CatalogueStateError& error) {
    return std::string("state error: ") + error.what();
  } catch (const AssetReadError& error) {
    return std::string("asset error: ") + error.what();
  }
}

// Reading a mapped asset gives what loading it and then decrypting the loaded text gives.
TEST(EncryptedFileProvider, MappedReadGivesTheSameTextOrErrorAsLoadAndTake) {
  const std::string good = CatalogueCipher::encryptFile("{\"a\": \"x\xFFy\"}", kKey32, kIv);
  const std::string otherIv = "DwAAAAAAAAAAAAAAAAAAAA==";
  std::string largePlain = "{\"rows\": [";
  for (int i = 0; i < 40000; ++i) largePlain += "\"row " + std::to_string(i) + "\", ";
  largePlain += "\"\xC3\xA9\"]}";
  const std::string large = CatalogueCipher::encryptFile(largePlain, kKey32, kIv);
  std::string altered = large;
  altered[large.size() - 1000] = '!';
  struct Case {
    const char* name;
    std::string content;
    std::string digest;  // empty: no digest file
    std::string key;
    std::string iv;
  };
  const std::string name = "x_data.txt";
  const std::vector<Case> cases = {
      {"good", good, "", kKey32, kIv},
      {"good with its digest", good, CatalogueDigest::digestText(good, name), kKey32, kIv},
      {"digest of another text", good, CatalogueDigest::digestText(good + "A", name), kKey32, kIv},
      {"empty file", "", "", kKey32, kIv},
      {"truncated base64", good.substr(0, good.size() - 1), "", kKey32, kIv},
      {"not base64", "@@@@" + good, "", kKey32, kIv},
      {"wrong key", good, "", "another key", kIv},
      {"another vector", good, "", kKey32, otherIv},
      {"iv too short", good, "", kKey32, "AAECAwQFBgcICQoLDA0O"},
      // Longer than the pieces the file is read in; faults in a later piece.
      {"large", large, CatalogueDigest::digestText(large, name), kKey32, kIv},
      {"large, a byte altered", altered, CatalogueDigest::digestText(large, name), kKey32, kIv},
      {"large, a bad character late", altered, "", kKey32, kIv},
      {"large, truncated", large.substr(0, large.size() - 4), "", kKey32, kIv},
      {"large, wrong key", large, "", "another key", kIv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir root;
    const std::string key = "packages/quorvane_belt_data/assets/" + name;
    root.write(key, c.content);
    if (!c.digest.empty()) root.write(key + ".sha256", c.digest);
    AssetReader::setAssetRoot(root.path());
    const std::string loaded = outcomeOf([&] {
      EncryptedFileProvider file;
      file.loadContent(key);
      return file.takeContents(c.key, c.iv);
    });
    const std::string mapped =
        outcomeOf([&] { return EncryptedFileProvider().readContents(key, c.key, c.iv); });
    EXPECT_EQ(mapped, loaded);
    // Read in pieces into a reused buffer (here one already holding a longer earlier text).
    LargeBuffer buffer;
    buffer.resize(3 << 20);
    const std::string pieces = outcomeOf([&] {
      return std::string(EncryptedFileProvider().readContentsInto(key, c.key, c.iv, buffer));
    });
    EXPECT_EQ(pieces, loaded);
  }
  const std::string missing = outcomeOf(
      [] { return EncryptedFileProvider().readContents("packages/none.txt", kKey32, kIv); });
  EXPECT_EQ(missing, "asset error: Asset not found: packages/none.txt");
}

TEST(EncryptedFileProvider, InvalidUtf8IsRepairedNotRejected) {
  EncryptedFileProvider file;
  file.content = CatalogueCipher::encryptFile("{\"a\": \"x\xFFy\"}", kKey32, kIv);
  EXPECT_EQ(file.getContents(kKey32, kIv), "{\"a\": \"x\xEF\xBF\xBDy\"}");
}

}  // namespace
}  // namespace quorvane
