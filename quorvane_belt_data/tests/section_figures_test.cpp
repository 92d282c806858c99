#include "calculation/section_figures.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "models/sync_belt_data.h"

namespace quorvane {
namespace {

struct Pitch {
  double value = 0;
};
struct Width {
  double value = 0;
};

// Counts the reads and hands out the count, so a test sees which call read afresh.
struct Reader {
  int reads = 0;
  Pitch pitch() { return Pitch{static_cast<double>(++reads)}; }
};

TEST(SectionFigures, ReadOncePerRunOnlyForTheRunsCatalogueAndType) {
  const SyncBeltData runCatalogue;
  const SyncBeltData other;
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  const BeltDriveType& otherType = BeltDriveType::stNaZentorL;
  Reader reader;
  auto pitchOf = [&](const BaseBeltData& data, const BeltDriveType& t) {
    return SectionFigures::of<Pitch>(data, t, [&] { return reader.pitch(); }).value;
  };

  // Outside a run every call reads.
  EXPECT_EQ(pitchOf(runCatalogue, type), 1);
  EXPECT_EQ(pitchOf(runCatalogue, type), 2);
  {
    const SectionFigures run(runCatalogue, type);
    EXPECT_EQ(pitchOf(runCatalogue, type), 3);
    EXPECT_EQ(pitchOf(runCatalogue, type), 3);  // kept
    // Another catalogue or another type is never served the run's figures.
    EXPECT_EQ(pitchOf(other, type), 4);
    EXPECT_EQ(pitchOf(runCatalogue, otherType), 5);
    EXPECT_EQ(pitchOf(runCatalogue, type), 3);
    // Each kind of figures is its own entry.
    EXPECT_EQ(SectionFigures::of<Width>(runCatalogue, type, [] { return Width{40}; }).value, 40);
    EXPECT_EQ(SectionFigures::of<Width>(runCatalogue, type, [] { return Width{99}; }).value, 40);
    EXPECT_EQ(pitchOf(runCatalogue, type), 3);
  }
  // The run's end drops them.
  EXPECT_EQ(pitchOf(runCatalogue, type), 6);
}

TEST(SectionFigures, InnerRunHasItsOwnFiguresAndTheOuterOnesComeBack) {
  const SyncBeltData outerCatalogue;
  const SyncBeltData innerCatalogue;
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  Reader reader;
  auto pitchOf = [&](const BaseBeltData& data) {
    return SectionFigures::of<Pitch>(data, type, [&] { return reader.pitch(); }).value;
  };
  const SectionFigures outer(outerCatalogue, type);
  EXPECT_EQ(pitchOf(outerCatalogue), 1);
  {
    const SectionFigures inner(innerCatalogue, type);
    EXPECT_EQ(pitchOf(innerCatalogue), 2);
    EXPECT_EQ(pitchOf(innerCatalogue), 2);
    EXPECT_EQ(pitchOf(outerCatalogue), 3);  // not the inner run's
  }
  EXPECT_EQ(pitchOf(outerCatalogue), 1);
}

TEST(SectionFigures, AFailedReadIsNotKeptAndFailsAgain) {
  const SyncBeltData catalogue;
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  const SectionFigures run(catalogue, type);
  int attempts = 0;
  auto failing = [&]() -> Pitch {
    ++attempts;
    throw std::out_of_range("no coefficient");
  };
  EXPECT_THROW(SectionFigures::of<Pitch>(catalogue, type, failing), std::out_of_range);
  EXPECT_THROW(SectionFigures::of<Pitch>(catalogue, type, failing), std::out_of_range);
  EXPECT_EQ(attempts, 2);
}

struct TeethLookup {};
struct LengthLookup {};

TEST(SectionFigures, RememberedLookupsComputeOncePerKeyAndLookup) {
  const SyncBeltData catalogue;
  const SyncBeltData other;
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  int computed = 0;
  auto teeth = [&](const BaseBeltData& data, int inMesh) {
    return SectionFigures::remembered<TeethLookup>(data, type, inMesh, [&] {
      ++computed;
      return inMesh * 0.25;
    });
  };
  EXPECT_EQ(teeth(catalogue, 6), 1.5);  // outside a run: computed every time
  EXPECT_EQ(teeth(catalogue, 6), 1.5);
  EXPECT_EQ(computed, 2);
  {
    const SectionFigures run(catalogue, type);
    // A table of keys asked for twice each, in mixed order: each computed once.
    for (const int inMesh : {6, 2, 9, 6, 9, 2, 12})
      EXPECT_EQ(teeth(catalogue, inMesh), inMesh * 0.25);
    EXPECT_EQ(computed, 2 + 4);
    EXPECT_EQ(teeth(other, 6), 1.5);  // another catalogue computes
    EXPECT_EQ(computed, 7);
    // Another lookup with an equal key keeps its own values.
    const double length = SectionFigures::remembered<LengthLookup>(catalogue, type, 6.0, [&] {
      ++computed;
      return 1.25;
    });
    EXPECT_EQ(length, 1.25);
    EXPECT_EQ(computed, 8);
    EXPECT_EQ(teeth(catalogue, 6), 1.5);
    EXPECT_EQ(computed, 8);
  }
}

}  // namespace
}  // namespace quorvane
