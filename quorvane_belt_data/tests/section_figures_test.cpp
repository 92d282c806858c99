#include "quorvane_belt_data/calculation/section_figures.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "quorvane_belt_data/models/sync_belt_data.h"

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

// Runs given the catalogue's owner keep their figures for the next run of the same catalogue
// object and type, and only for that: another type, another catalogue, or a new catalogue once
// the old one is let go (even at the same address) read afresh.
TEST(SectionFigures, KeptForTheNextRunOfTheSameCatalogueObjectAndType) {
  KeptSectionFigures kept;
  auto catalogue = std::make_shared<const SyncBeltData>();
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  const BeltDriveType& otherType = BeltDriveType::stNaZentorL;
  Reader reader;
  auto pitchOf = [&](const BaseBeltData& data, const BeltDriveType& t) {
    return SectionFigures::of<Pitch>(data, t, [&] { return reader.pitch(); }).value;
  };
  int built = 0;
  auto tablesOf = [&](const BaseBeltData& data, const BeltDriveType& t) {
    return SectionFigures::tables<std::vector<int>>(data, t, [&] {
      ++built;
      return std::vector<int>{};
    });
  };
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(*catalogue, type), 1);
    std::vector<int>* tables = tablesOf(*catalogue, type);
    ASSERT_NE(tables, nullptr);
    tables->push_back(7);  // completed as the run goes
    EXPECT_EQ(tablesOf(*catalogue, otherType), nullptr);
  }
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(*catalogue, type), 1);  // kept from the first run
    EXPECT_EQ(*tablesOf(*catalogue, type), std::vector<int>{7});
    EXPECT_EQ(built, 1);
  }
  {
    const SectionFigures run(catalogue, otherType, kept);
    EXPECT_EQ(pitchOf(*catalogue, otherType), 2);  // the other type reads its own
  }
  {
    // A run of this catalogue only keeps nothing and finds nothing kept.
    const SectionFigures run(*catalogue, type);
    EXPECT_EQ(pitchOf(*catalogue, type), 3);
  }
  const auto other = std::make_shared<const SyncBeltData>();
  {
    const SectionFigures run(other, type, kept);
    EXPECT_EQ(pitchOf(*other, type), 4);
  }
  {
    // Ending a run also drops what was kept for catalogues let go earlier.
    const SectionFigures run(other, type, kept);
  }
  const std::size_t keptBefore = kept.size();
  catalogue.reset();
  // The next catalogue may well take the freed address: it must read afresh all the same.
  catalogue = std::make_shared<const SyncBeltData>();
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(*catalogue, type), 5);
    EXPECT_EQ(*tablesOf(*catalogue, type), std::vector<int>{});
    EXPECT_EQ(built, 2);
  }
  // The let-go catalogue's two entries are gone, the new one's is there.
  EXPECT_EQ(kept.size(), keptBefore - 2 + 1);
}

// Figures that count their copies. Runs check in at every end, so a store that copied the figures
// kept earlier as it grew would cost every run a copy of every other run's tables.
struct CopyCounted {
  static inline int copies = 0;
  std::vector<int> rows;
  CopyCounted() = default;
  CopyCounted(const CopyCounted& other) : rows(other.rows) { ++copies; }
  CopyCounted(CopyCounted&&) noexcept = default;
  CopyCounted& operator=(const CopyCounted& other) {
    rows = other.rows;
    ++copies;
    return *this;
  }
  CopyCounted& operator=(CopyCounted&&) noexcept = default;
};

TEST(SectionFigures, KeptFiguresAreNotCopiedAsMoreRunsAreKept) {
  KeptSectionFigures kept;
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  std::vector<std::shared_ptr<const SyncBeltData>> catalogues;
  for (int i = 0; i < 40; ++i) catalogues.push_back(std::make_shared<const SyncBeltData>());
  CopyCounted::copies = 0;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < catalogues.size(); ++i) {
      const SectionFigures run(catalogues[i], type, kept);
      CopyCounted* tables =
          SectionFigures::tables<CopyCounted>(*catalogues[i], type, [] { return CopyCounted{}; });
      ASSERT_NE(tables, nullptr);
      // The second round finds what the first kept, in place.
      EXPECT_EQ(tables->rows,
                round == 0 ? std::vector<int>{} : std::vector<int>{static_cast<int>(i)});
      if (round == 0) tables->rows.push_back(static_cast<int>(i));
    }
  }
  EXPECT_EQ(CopyCounted::copies, 0);
}

// With keeping turned off (a program that calculates once) an ended run keeps nothing, so the
// next run reads afresh; turned on again, runs keep as before.
TEST(SectionFigures, KeptOnlyWhileKeepingIsOn) {
  KeptSectionFigures kept;
  const auto catalogue = std::make_shared<const SyncBeltData>();
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  Reader reader;
  auto pitchOf = [&] {
    return SectionFigures::of<Pitch>(*catalogue, type, [&] { return reader.pitch(); }).value;
  };
  kept.setKeeping(false);
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(), 1);
    EXPECT_EQ(pitchOf(), 1);  // still read once within the run
  }
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(), 2);
  }
  kept.setKeeping(true);
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(), 3);
  }
  {
    const SectionFigures run(catalogue, type, kept);
    EXPECT_EQ(pitchOf(), 3);
  }
}

// Figures are kept in the store a run was given (its run context's): a run with another store,
// as another caller's calculation has, neither finds them nor leaves its own in the first.
TEST(SectionFigures, KeptOnlyInTheStoreTheRunWasGiven) {
  KeptSectionFigures mine;
  KeptSectionFigures theirs;
  const auto catalogue = std::make_shared<const SyncBeltData>();
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  Reader reader;
  auto pitchOf = [&] {
    return SectionFigures::of<Pitch>(*catalogue, type, [&] { return reader.pitch(); }).value;
  };
  struct Step {
    KeptSectionFigures* store;
    double pitch;  // what the run reads
  };
  const Step steps[] = {{&mine, 1}, {&theirs, 2}, {&mine, 1}, {&theirs, 2}};
  for (const Step& step : steps) {
    const SectionFigures run(catalogue, type, *step.store);
    EXPECT_EQ(pitchOf(), step.pitch);
  }
  EXPECT_EQ(mine.size(), 1u);
  EXPECT_EQ(theirs.size(), 1u);
}

// Two runs of one catalogue and type at once (two calculations side by side) each have figures of
// their own; the one that ends last keeps its.
TEST(SectionFigures, OverlappingRunsOfOneCatalogueAndTypeDoNotShare) {
  KeptSectionFigures kept;
  const auto catalogue = std::make_shared<const SyncBeltData>();
  const BeltDriveType& type = BeltDriveType::stNaZentorXL;
  Reader reader;
  auto pitchOf = [&] {
    return SectionFigures::of<Pitch>(*catalogue, type, [&] { return reader.pitch(); }).value;
  };
  {
    const SectionFigures outer(catalogue, type, kept);
    EXPECT_EQ(pitchOf(), 1);
    {
      const SectionFigures inner(catalogue, type, kept);
      EXPECT_EQ(pitchOf(), 2);
    }
    EXPECT_EQ(pitchOf(), 1);
  }
  const SectionFigures next(catalogue, type, kept);
  EXPECT_EQ(pitchOf(), 1);  // the outer run ended last
}

}  // namespace
}  // namespace quorvane
