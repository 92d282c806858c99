#include "provider/belt_data_provider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "provider/asset_reader.h"
#include "provider/catalogue_cipher.h"
#include "provider/catalogue_release.h"
#include "provider/encrypted_file_provider.h"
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

}  // namespace
}  // namespace quorvane
