#include "provider/encrypted_file_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provider/asset_reader.h"
#include "provider/catalogue_cipher.h"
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

TEST(EncryptedFileProvider, InvalidUtf8IsRepairedNotRejected) {
  EncryptedFileProvider file;
  file.content = CatalogueCipher::encryptFile("{\"a\": \"x\xFFy\"}", kKey32, kIv);
  EXPECT_EQ(file.getContents(kKey32, kIv), "{\"a\": \"x\xEF\xBF\xBDy\"}");
}

}  // namespace
}  // namespace quorvane
