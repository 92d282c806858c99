// The provider against the emulator: records travel both ways intact, and listings end.
#include <gtest/gtest.h>

#include <limits>

#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "support/emulator_fixture.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

// Checks the drive history provider by sending records to an emulated service and comparing what
// comes back. For each test, SetUp registers and signs in a user, then builds a client pointed at
// the emulator and a provider on top of it. The record helper supplies a filled-in design that a
// test saves, edits or spoils before it lists the account again. Faults set on the emulator stand
// in for a misbehaving service, so they are set only after the good record is stored.
class DriveHistoryProviderTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser("ben@example.com");
    signIn("ben@example.com");
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();
    zelq = std::make_unique<zelq::ZELQ>(
        store,
        zelq::Configuration{vyrd::testing::kAppClientId, base,
                            vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath())});
    provider = std::make_unique<DriveHistoryProvider>(*zelq, *vyrd);
  }

  // Allocates new design and energy data on each call, so a test can change one record without
  // touching another. No test here compares the description.
  static DriveHistoryEntity record(const std::string& name) {
    DriveHistoryEntity r;
    r.name = name;
    r.description = "local only";
    r.driveType = "TWO_PULLEY";
    r.solutionType = "EXISTING_DRIVE_DESIGN";
    *r.selectedBelt = {101, 102};
    auto d = std::make_shared<ExistingDriveDesignData>();
    d->centerDistance = 800;
    d->stockBeltLength = 62.5;
    d->isVBelt = true;
    d->driveDiameterUnit = "In";
    r.existingDriveDesignData = d;
    r.energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{40, 50, 0.12});
    return r;
  }

  // Members are destroyed in reverse order, so the provider goes before the client it was built
  // from.
  std::unique_ptr<zelq::ZELQ> zelq;
  std::unique_ptr<DriveHistoryProvider> provider;
};

TEST_F(DriveHistoryProviderTest, SavedRecordListsBackEqualAndDeletionsAreListed) {
  auto local = record("Mill");
  auto created = provider->saveDriveDesignRecord(local);
  ASSERT_TRUE(created.historyId);
  local.historyId = *created.historyId;
  // Changed only after the create, so the comparison of design data below fails unless the update
  // reached the service too.
  local.existingDriveDesignData->actualBeltLength = 61.25;
  provider->updateDriveDesignRecord(local);

  std::vector<std::shared_ptr<DriveHistoryEntity>> list;
  provider->getHistoryList(list);
  ASSERT_EQ(list.size(), 1u);
  // A copy, because the list is cleared below while this version's modification date is still
  // needed.
  const auto read = *list[0];
  EXPECT_EQ(read.historyId, local.historyId);
  EXPECT_EQ(*read.existingDriveDesignData, *local.existingDriveDesignData);
  EXPECT_EQ(*read.energySavingsData, *local.energySavingsData);
  EXPECT_EQ(*read.selectedBelt, *local.selectedBelt);
  EXPECT_EQ(read.syncStatus, "synced");

  provider->deleteDriveDesignRecord(local.historyId);
  list.clear();
  provider->getHistoryList(list, read.lastModificationDate);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]->isDeleted);
  // The field is optional, so comparing with true fails for a missing mark as well as for false.
  EXPECT_EQ(provider->getHistoryItem(local.historyId).isDeleted, true);
}

// A record holding a number that is not finite is refused before anything is sent, by a create
// and by an update: a length went out as the text "nan", any other number as null.
TEST_F(DriveHistoryProviderTest, NumbersThatAreNotFiniteAreNeverSent) {
  auto kept = record("Kept");
  kept.historyId = *provider->saveDriveDesignRecord(kept).historyId;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<const char*, void (*)(DriveHistoryEntity&, double)> edits[] = {
      {"length",
       [](DriveHistoryEntity& r, double v) { r.existingDriveDesignData->centerDistance = v; }},
      {"power", [](DriveHistoryEntity& r, double v) { r.existingDriveDesignData->powerLoad = v; }},
      {"energy", [](DriveHistoryEntity& r, double v) { r.energySavingsData->energyCost = v; }},
  };
  for (const auto& [name, edit] : edits) {
    // Three edits with two values each make six rounds, and each round expects one refused create
    // and one refused update.
    for (const double value : {nan, -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(name);
      auto fresh = record(name);
      edit(fresh, value);
      EXPECT_THROW(provider->saveDriveDesignRecord(fresh), zelq::InvalidRequestException);
      auto edited = kept;
      // Copying the entity shares its data pointers. Without fresh copies here and for the energy
      // data, the edit would write NaN into kept and break the final comparison.
      edited.existingDriveDesignData =
          std::make_shared<ExistingDriveDesignData>(*kept.existingDriveDesignData);
      edited.energySavingsData = std::make_shared<EnergySavingsData>(*kept.energySavingsData);
      edited.name = "Edited";
      edit(edited, value);
      EXPECT_THROW(provider->updateDriveDesignRecord(edited), zelq::InvalidRequestException);
    }
  }
  std::vector<std::shared_ptr<DriveHistoryEntity>> list;
  provider->getHistoryList(list);
  ASSERT_EQ(list.size(), 1u) << "only the first record reached the service";
  EXPECT_EQ(list[0]->name, "Kept");
  EXPECT_EQ(*list[0]->existingDriveDesignData, *kept.existingDriveDesignData);
}

TEST_F(DriveHistoryProviderTest, RepeatingCursorEndsWithErrorAndAppendsNothing) {
  provider->saveDriveDesignRecord(record("A"));
  emulator.setFaults({{"repeatingNext", true}});
  std::vector<std::shared_ptr<DriveHistoryEntity>> list;
  EXPECT_THROW(provider->getHistoryList(list), DriveHistoryPagingError);
  // Record A is already stored, so an empty list shows that a listing that fails hands over no
  // partial result.
  EXPECT_TRUE(list.empty());
}

// One record that cannot be read is listed as such, and the rest of its page as ever (a bad
// record used to fail the whole page).
TEST_F(DriveHistoryProviderTest, ABadRecordCostsOnlyItselfAndTheRestOfThePageIsRead) {
  provider->saveDriveDesignRecord(record("A"));
  emulator.setFaults({{"malformedRecord", true}});
  std::vector<std::shared_ptr<DriveHistoryEntity>> list;
  provider->getHistoryList(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, "A");
  EXPECT_TRUE(list[0]->unreadableReason.empty());
  // The id survives even though the rest of the record could not be read.
  EXPECT_EQ(list[1]->historyId, "malformed-record");
  EXPECT_FALSE(list[1]->unreadableReason.empty());
  EXPECT_FALSE(list[1]->isDeleted) << "a deletion mark of the wrong kind is no deletion";
}

}  // namespace
}  // namespace quorvel
