#include "quorvane_belt_data/provider/belt_data_provider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Each getter as a function giving the catalogue as an untyped pointer.
struct Getter {
  FileType type;
  std::function<std::shared_ptr<const void>()> get;
};

std::vector<Getter> allGetters() {
  BeltDataProvider& p = BeltDataProvider::instance();
  return {
      {FileType::dravik, [&p] { return std::shared_ptr<const void>(p.getDravikData()); }},
      {FileType::ostrel, [&p] { return std::shared_ptr<const void>(p.getOstrelData()); }},
      {FileType::quessar, [&p] { return std::shared_ptr<const void>(p.getQuessarData()); }},
      {FileType::shaft, [&p] { return std::shared_ptr<const void>(p.getShaftDataData()); }},
      {FileType::lumeth, [&p] { return std::shared_ptr<const void>(p.getLumethData()); }},
      {FileType::brenzo, [&p] { return std::shared_ptr<const void>(p.getBrenzoData()); }},
      {FileType::talvyn, [&p] { return std::shared_ptr<const void>(p.getTalvynData()); }},
      {FileType::morvath, [&p] { return std::shared_ptr<const void>(p.getMorvathData()); }},
      {FileType::zentor, [&p] { return std::shared_ptr<const void>(p.getZentorData()); }},
  };
}

std::map<FileType, std::shared_ptr<const void>> snapshot() {
  std::map<FileType, std::shared_ptr<const void>> loaded;
  for (const Getter& getter : allGetters()) loaded[getter.type] = getter.get();
  return loaded;
}

class BeltDataProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider().resetForTests();
    AssetReader::setAssetRoot(test_support::sampleAssetDir());
  }
  void TearDown() override { provider().resetForTests(); }

  static BeltDataProvider& provider() { return BeltDataProvider::instance(); }

  // A private asset root holding copies of the packed samples.
  static void copySamplesTo(const test_support::TempDir& root) {
    fs::path from = test_support::sampleAssetDir() / CatalogueRelease::assetFolder;
    fs::path to = root.path() / CatalogueRelease::assetFolder;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
  }
};

TEST_F(BeltDataProviderTest, HoldsOneInstanceWithTheReleaseLayout) {
  EXPECT_EQ(&BeltDataProvider::instance(), &provider());
  const std::vector<std::pair<FileType, std::string>> expected = {
      {FileType::dravik, "packages/quorvane_belt_data/assets/dravik_data.txt"},
      {FileType::quessar, "packages/quorvane_belt_data/assets/quessar_data.txt"},
      {FileType::shaft, "packages/quorvane_belt_data/assets/shaft_data.txt"},
      {FileType::ostrel, "packages/quorvane_belt_data/assets/ostrel_data.txt"},
      {FileType::lumeth, "packages/quorvane_belt_data/assets/lumeth_data.txt"},
      {FileType::brenzo, "packages/quorvane_belt_data/assets/brenzo_data.txt"},
      {FileType::talvyn, "packages/quorvane_belt_data/assets/talvyn_data.txt"},
      {FileType::morvath, "packages/quorvane_belt_data/assets/morvath_data.txt"},
      {FileType::zentor, "packages/quorvane_belt_data/assets/zentor_data.txt"},
  };
  EXPECT_EQ(provider().assetPaths, expected);

  std::set<std::string> distinct;
  ASSERT_EQ(provider().fileIvs.size(), 9u);
  for (const auto& [type, iv] : provider().fileIvs) {
    SCOPED_TRACE(toString(type));
    EXPECT_EQ(iv.size(), 24u);
    EXPECT_EQ(CatalogueCipher::base64Decode(iv).size(), 16u);
    distinct.insert(iv);
  }
  EXPECT_EQ(distinct.size(), 9u);
  EXPECT_EQ(toString(FileType::shaft), "FileType.shaft");
  EXPECT_EQ(static_cast<int>(FileType::zentor), 8);
}

TEST_F(BeltDataProviderTest, GettersFailUntilTheirFileHasLoaded) {
  for (const Getter& getter : allGetters()) {
    SCOPED_TRACE(toString(getter.type));
    EXPECT_THROW(getter.get(), CatalogueNotLoadedError);
  }
  EXPECT_TRUE(provider().beltData().empty());
}

TEST_F(BeltDataProviderTest, LoadsAllNineSampleCatalogues) {
  test_support::loadSampleCatalogues();
  for (const Getter& getter : allGetters()) {
    SCOPED_TRACE(toString(getter.type));
    EXPECT_NE(getter.get(), nullptr);
  }
  auto held = provider().beltData();
  ASSERT_EQ(held.size(), 9u);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const VBeltData>>(held[FileType::ostrel]));
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const ShaftData>>(held[FileType::shaft]));
  EXPECT_EQ(std::get<std::shared_ptr<const SyncBeltData>>(held[FileType::talvyn]),
            provider().getTalvynData());
  // The V-belt reader leaves the synchronous-only tables absent.
  EXPECT_FALSE(provider().getDravikData()->teethCorrection.has_value());
  EXPECT_FALSE(provider().getTalvynData()->baseBeltLength.has_value());
}

TEST_F(BeltDataProviderTest, ReloadReplacesEveryCatalogueWithAnEqualOne) {
  test_support::loadSampleCatalogues();
  auto first = snapshot();
  auto talvyn = provider().getTalvynData();
  test_support::loadSampleCatalogues();
  auto second = snapshot();
  for (const auto& [type, catalogue] : first) {
    SCOPED_TRACE(toString(type));
    EXPECT_NE(second[type], catalogue);
  }
  EXPECT_EQ(*provider().getTalvynData(), *talvyn);
  EXPECT_EQ(*provider().getShaftDataData(),
            *std::static_pointer_cast<const ShaftData>(first[FileType::shaft]));
}

// True when both hold catalogues of the same kind with equal rows.
bool sameRows(const CatalogueEntry& a, const CatalogueEntry& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        return *held == *std::get<Held>(b);
      },
      a);
}

TEST_F(BeltDataProviderTest, EveryLoadPolicyReadsTheSameRowsAndKeepsTheFailureRules) {
  test_support::loadSampleCatalogues();
  const std::map<FileType, CatalogueEntry> reference = provider().beltData();
  ASSERT_EQ(reference.size(), 9u);

  struct Case {
    const char* name;
    LoadOptions options;
  };
  const std::vector<Case> cases = {
      {"one thread, huge pages", {.threads = 1}},
      {"one thread, small pages, trimmed",
       {.threads = 1, .hugePageHeaps = false, .trimAfterLoad = true}},
      {"no thread asked for", {.threads = 0, .hugePageHeaps = false}},
      {"three threads, trimmed", {.threads = 3, .trimAfterLoad = true}},
      {"two threads, nothing decrypted ahead",
       {.decryptAheadFrom = EncryptedFilePieces::kNeverAhead}},
      {"two threads, every file decrypted ahead", {.decryptAheadFrom = 0}},
      {"one thread: nothing decrypted ahead", {.threads = 1, .decryptAheadFrom = 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    provider().resetForTests();
    AssetReader::setAssetRoot(test_support::sampleAssetDir());
    provider().loadAssetData(test_support::sampleCatalogueKey(), c.options);
    const std::map<FileType, CatalogueEntry> loaded = provider().beltData();
    ASSERT_EQ(loaded.size(), reference.size());
    for (const auto& [type, catalogue] : reference) {
      SCOPED_TRACE(toString(type));
      EXPECT_TRUE(sameRows(loaded.at(type), catalogue));
    }

    // A failed file keeps its earlier catalogue and fails the call; the others are replaced.
    test_support::TempDir root;
    copySamplesTo(root);
    fs::remove(root.path() / CatalogueRelease::assetKey(FileType::lumeth));
    AssetReader::setAssetRoot(root.path());
    const auto before = snapshot();
    EXPECT_THROW(provider().loadAssetData(test_support::sampleCatalogueKey(), c.options),
                 AssetReadError);
    for (const Getter& getter : allGetters()) {
      SCOPED_TRACE(toString(getter.type));
      if (getter.type == FileType::lumeth) {
        EXPECT_EQ(getter.get(), before.at(getter.type));
      } else {
        EXPECT_NE(getter.get(), before.at(getter.type));
      }
    }
  }
}

TEST_F(BeltDataProviderTest, MissingAssetFailsOnlyItsOwnCatalogue) {
  test_support::TempDir root;
  copySamplesTo(root);
  fs::remove(root.path() / CatalogueRelease::assetKey(FileType::brenzo));
  AssetReader::setAssetRoot(root.path());

  EXPECT_THROW(provider().loadAssetData(test_support::sampleCatalogueKey()), AssetReadError);
  for (const Getter& getter : allGetters()) {
    SCOPED_TRACE(toString(getter.type));
    if (getter.type == FileType::brenzo) {
      EXPECT_THROW(getter.get(), CatalogueNotLoadedError);
    } else {
      EXPECT_NE(getter.get(), nullptr);
    }
  }
}

// Files are started largest first, but of several failed files the one told is the first in load
// order, however many threads load and whichever failed first in time.
TEST_F(BeltDataProviderTest, SeveralFailuresTellTheFirstInLoadOrder) {
  test_support::TempDir root;
  copySamplesTo(root);
  // The larger file (ostrel) is started first and comes later in load order than quessar.
  for (FileType type : {FileType::quessar, FileType::ostrel}) {
    const fs::path path = root.path() / CatalogueRelease::assetKey(type);
    std::ofstream(path, std::ios::app) << "\n";
  }
  ASSERT_GT(fs::file_size(root.path() / CatalogueRelease::assetKey(FileType::ostrel)),
            fs::file_size(root.path() / CatalogueRelease::assetKey(FileType::quessar)));
  AssetReader::setAssetRoot(root.path());
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    try {
      provider().loadAssetData(test_support::sampleCatalogueKey(), {.threads = threads});
      ADD_FAILURE() << "load succeeded";
    } catch (const CatalogueDamagedError& error) {
      EXPECT_TRUE(std::string(error.what()).ends_with(" (quessar_data.txt)")) << error.what();
    }
    EXPECT_THROW(provider().getQuessarData(), CatalogueNotLoadedError);
    EXPECT_THROW(provider().getOstrelData(), CatalogueNotLoadedError);
    EXPECT_NE(provider().getDravikData(), nullptr);
  }
}

TEST_F(BeltDataProviderTest, WrongKeysFailEveryFileAndKeepEarlierCatalogues) {
  test_support::loadSampleCatalogues();
  const auto before = snapshot();
  struct Case {
    const char* name;
    std::string key;
    bool alwaysPaddingFailure;
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"other key", "not-the-catalogue-key", false},
      {"33 characters", std::string(33, 'k'), true},
      {"non-ASCII", "quorvel-sample-catalogues-dev\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wrong-key garbage fails the padding check as a rule; the rare file whose garbage ends in
    // valid padding fails in the JSON reader instead.
    try {
      provider().loadAssetData(c.key);
      ADD_FAILURE() << "load succeeded";
    } catch (const CatalogueStateError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Decryption failed: ", 0), 0u);
    } catch (const CatalogueFormatError&) {
      EXPECT_FALSE(c.alwaysPaddingFailure);
    } catch (const CatalogueTypeError&) {
      EXPECT_FALSE(c.alwaysPaddingFailure);
    }
    for (const Getter& getter : allGetters()) EXPECT_EQ(getter.get(), before.at(getter.type));
  }
  for (const auto& [type, assetKey] : provider().assetPaths) {
    SCOPED_TRACE(toString(type));
    EXPECT_THROW(provider().loadBeltDataFromAssets(assetKey, type, std::string(33, 'k')),
                 CatalogueStateError);
  }
}

TEST_F(BeltDataProviderTest, CorruptOrMalformedFilesFailAndKeepTheEarlierCatalogue) {
  test_support::loadSampleCatalogues();
  const auto before = provider().getMorvathData();
  const std::string key = test_support::sampleCatalogueKey();
  const std::string iv(CatalogueRelease::initialisationVector(FileType::morvath));
  const std::string assetKey = CatalogueRelease::assetKey(FileType::morvath);
  const std::string good = CatalogueCipher::encryptFile(R"({"TEETHCORRECTION": []})", key, iv);

  std::string badCharacter = good;
  badCharacter[8] = '*';
  enum class Expect { decryption, format, type };
  struct Case {
    const char* name;
    std::string content;
    Expect failure;
  };
  const std::vector<Case> cases = {
      {"empty file", "", Expect::decryption},
      {"truncated to a partial base64 group", good.substr(0, good.size() - 2), Expect::decryption},
      {"last block cut", good.substr(0, good.size() - 4), Expect::decryption},
      {"character outside base64", badCharacter, Expect::decryption},
      {"not JSON", CatalogueCipher::encryptFile("TEETHCORRECTION", key, iv), Expect::format},
      {"top level an array", CatalogueCipher::encryptFile("[]", key, iv), Expect::type},
      {"table an object",
       CatalogueCipher::encryptFile(R"({"STANDARDSTOCKSIZES": {"Section": "8M"}})", key, iv),
       Expect::type},
      {"row a string",
       CatalogueCipher::encryptFile(R"({"RECOMMENDEDPULLEYDIAMETERS": ["8M"]})", key, iv),
       Expect::type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir root;
    root.write(assetKey, c.content);
    AssetReader::setAssetRoot(root.path());
    switch (c.failure) {
      case Expect::decryption:
        EXPECT_THROW(provider().loadBeltDataFromAssets(assetKey, FileType::morvath, key),
                     CatalogueStateError);
        break;
      case Expect::format:
        EXPECT_THROW(provider().loadBeltDataFromAssets(assetKey, FileType::morvath, key),
                     CatalogueFormatError);
        break;
      case Expect::type:
        EXPECT_THROW(provider().loadBeltDataFromAssets(assetKey, FileType::morvath, key),
                     CatalogueTypeError);
        break;
    }
    EXPECT_EQ(provider().getMorvathData(), before);
  }
}

TEST_F(BeltDataProviderTest, OneFileLoadsOnItsOwnWithTheReaderOfItsType) {
  const std::string key = test_support::sampleCatalogueKey();
  provider().loadBeltDataFromAssets(CatalogueRelease::assetKey(FileType::ostrel), FileType::ostrel,
                                    key);
  EXPECT_NE(provider().getOstrelData(), nullptr);
  EXPECT_THROW(provider().getDravikData(), CatalogueNotLoadedError);
  EXPECT_EQ(provider().beltData().size(), 1u);
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Re-encodes a packed file after `edit` changed its ciphertext bytes.
std::string editCipherText(const std::string& packed,
                           const std::function<void(std::string&)>& edit) {
  std::string bytes = CatalogueCipher::base64Decode(packed);
  edit(bytes);
  return CatalogueCipher::base64Encode(bytes);
}

enum class Verdict { loads, damaged, wrongKey, loadsOrDamaged };

// Damage done to the packed dravik file of a copy of the samples (ostrel is its neighbour for
// the swaps), with the digests kept or removed. A damaged file is never reported as a wrong
// key, and no message carries decrypted text.
TEST_F(BeltDataProviderTest, DamagedFilesAreToldApartFromAWrongKey) {
  const std::string key = test_support::sampleCatalogueKey();
  const fs::path folder = CatalogueRelease::assetFolder;
  const fs::path dravik = folder / "dravik_data.txt";
  const fs::path ostrel = folder / "ostrel_data.txt";
  const std::string suffix(CatalogueDigest::kSuffix);
  const fs::path dravikDigest = folder / ("dravik_data.txt" + suffix);
  const fs::path ostrelDigest = folder / ("ostrel_data.txt" + suffix);
  ASSERT_TRUE(fs::exists(test_support::sampleAssetDir() / dravikDigest))
      << "the packer writes a digest beside each file";

  using Edit = std::function<void(const fs::path& root)>;
  auto rewrite = [](const fs::path& file, const std::function<std::string(std::string)>& change) {
    const std::string bytes = readBytes(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << change(bytes);
  };
  auto swap = [](const fs::path& a, const fs::path& b) {
    if (!fs::exists(a)) return;  // digests of a run without them
    fs::rename(a, a.string() + ".x");
    fs::rename(b, a);
    fs::rename(a.string() + ".x", b);
  };
  auto flipBit = [](std::size_t fromEnd) {
    return [fromEnd](std::string packed) {
      return editCipherText(packed, [fromEnd](std::string& bytes) {
        bytes[bytes.size() - fromEnd] = static_cast<char>(bytes[bytes.size() - fromEnd] ^ 0x04);
      });
    };
  };
  struct Case {
    const char* name;
    Edit edit;
    Verdict withDigest;
    Verdict withoutDigest;  // a maker's own files come without digests
  };
  const std::vector<Case> cases = {
      {"intact", [](const fs::path&) {}, Verdict::loads, Verdict::loads},
      {"trailing line break",
       [&](const fs::path& r) { rewrite(r / dravik, [](std::string t) { return t + "\n"; }); },
       Verdict::damaged, Verdict::damaged},
      {"truncated inside a block",
       [&](const fs::path& r) {
         rewrite(r / dravik, [](std::string t) { return t.substr(0, t.size() - 8); });
       },
       Verdict::damaged, Verdict::damaged},
      {"truncated at a block boundary",
       [&](const fs::path& r) {
         rewrite(r / dravik, [](std::string t) {
           return editCipherText(t, [](std::string& b) { b.resize(b.size() - 32); });
         });
       },
       Verdict::damaged, Verdict::damaged},
      {"bit flipped in the padding", [&](const fs::path& r) { rewrite(r / dravik, flipBit(1)); },
       Verdict::damaged, Verdict::damaged},
      // A flip in the middle may still read as a catalogue; only the digest can tell for sure.
      {"bit flipped in the middle",
       [&](const fs::path& r) {
         rewrite(r / dravik, [&](std::string t) {
           return editCipherText(t, [](std::string& b) {
             b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x01);
           });
         });
       },
       Verdict::damaged, Verdict::loadsOrDamaged},
      {"files swapped", [&](const fs::path& r) { swap(r / dravik, r / ostrel); }, Verdict::damaged,
       Verdict::damaged},
      {"files swapped with their digests",
       [&](const fs::path& r) {
         swap(r / dravik, r / ostrel);
         swap(r / dravikDigest, r / ostrelDigest);
       },
       Verdict::damaged, Verdict::damaged},
      {"digest altered",
       [&](const fs::path& r) {
         rewrite(r / dravikDigest, [](std::string t) {
           t[0] = t[0] == '0' ? '1' : '0';
           return t;
         });
       },
       Verdict::damaged, Verdict::loads},
  };
  for (bool keepDigests : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keepDigests ? ", with digests" : ", without digests"));
      if (!keepDigests && std::string(c.name) == "digest altered") continue;
      test_support::TempDir root;
      copySamplesTo(root);
      if (!keepDigests) {
        for (const auto& entry : fs::directory_iterator(root.path() / folder)) {
          if (entry.path().extension() == suffix) fs::remove(entry.path());
        }
      }
      c.edit(root.path());
      AssetReader::setAssetRoot(root.path());
      provider().resetForTests();
      const Verdict expected = keepDigests ? c.withDigest : c.withoutDigest;
      std::string message;
      Verdict verdict = Verdict::loads;
      try {
        provider().loadAssetData(key);
      } catch (const CatalogueKeyError& error) {
        verdict = Verdict::wrongKey;
        message = error.what();
      } catch (const std::exception& error) {
        verdict = Verdict::damaged;
        message = error.what();
      }
      if (expected == Verdict::loadsOrDamaged) {
        EXPECT_NE(verdict, Verdict::wrongKey) << message;
      } else {
        EXPECT_EQ(verdict, expected) << message;
      }
      if (verdict == Verdict::damaged) {
        EXPECT_NE(message.find("_data.txt"), std::string::npos) << "names the file: " << message;
      }
      for (const char* plain : {"BASICSECTION", "Section", "STOCK"}) {
        EXPECT_EQ(message.find(plain), std::string::npos) << message;
      }
      // The right files with a wrong key are a wrong key, digests or not.
      if (expected == Verdict::loads) {
        provider().resetForTests();
        EXPECT_THROW(provider().loadAssetData("not-the-catalogue-key"), CatalogueKeyError);
      }
    }
  }
}

TEST(CatalogueDigest, NamesItsFileAndMatchesOnlyItsContent) {
  const std::string digest = CatalogueDigest::digestText("abc", "x_data.txt");
  EXPECT_EQ(digest,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  x_data.txt\n");
  EXPECT_TRUE(CatalogueDigest::matches(digest, "abc", "x_data.txt"));
  EXPECT_TRUE(CatalogueDigest::matches(digest.substr(0, digest.size() - 1), "abc", "x_data.txt"));
  EXPECT_FALSE(CatalogueDigest::matches(digest, "abd", "x_data.txt"));
  EXPECT_FALSE(CatalogueDigest::matches(digest, "abc", "y_data.txt"));
  EXPECT_FALSE(CatalogueDigest::matches("", "abc", "x_data.txt"));
  EXPECT_FALSE(CatalogueDigest::matches(digest + "\n", "abc", "x_data.txt"));
}

}  // namespace
}  // namespace quorvane
