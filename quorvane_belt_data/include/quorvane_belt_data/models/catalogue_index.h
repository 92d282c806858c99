#pragma once

// The numbers the calculation searches for, read once per catalogue and grouped by section:
// stock lengths and recommended diameters sorted for a search, allowance limits in file order.
// Rows are named by their position in the catalogue's table.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

class BaseBeltData;
struct CentreDistanceAllowance;

class CatalogueIndex {
 public:
  // A number of a row and the row's position in its table.
  struct Entry {
    double value;
    std::size_t row;
  };

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Limits of a "CENTREDISTANCEALLOWANCES" row, each cell read as parseLenient reads it.
  struct AllowanceLimits {
    double minSlackOff = 0;
    double minSlackOffNoneFlanged = 0;
    double minSlackOffOneNotFlanged = 0;
    double minSlackOffAllFlanged = 0;
    double minTakeUp = 0;
  };
  static AllowanceLimits readLimits(const CentreDistanceAllowance& row);

  struct Section {
    // "STANDARDSTOCKSIZES": the section's rows in file order with their three lengths (by row,
    // as parseLenient reads them), and by each length column sorted by (length, row); cells that
    // are not numbers are left out of the sorted lists.
    std::vector<std::size_t> stockRows;
    std::vector<double> stockPitchLengths;
    std::vector<double> stockDatumLengths;
    std::vector<double> stockEffectiveLengths;
    std::vector<Entry> byPitchLength;
    std::vector<Entry> byDatumLength;
    std::vector<Entry> byEffectiveLength;
    // "RECOMMENDEDPULLEYDIAMETERS": rows in file order with their pitch and datum diameters and
    // first effective diameters (0 for a row without one), and the datum diameters and first
    // effective diameters sorted.
    std::vector<std::size_t> recommendedRows;
    std::vector<double> recommendedPitchDiameters;
    std::vector<double> recommendedDatumDiameters;
    std::vector<double> recommendedEffectiveDiameters;
    std::vector<Entry> byDatumDiameter;
    std::vector<Entry> byFirstEffectiveDiameter;
    // By recommended row: its "Number of grooves" entries read as numbers.
    std::vector<std::vector<double>> recommendedGrooves;
    // By recommended row: its "Flange diameter [mm]" as parseLenient reads it.
    std::vector<double> recommendedFlangeDiameters;
    // By recommended row: its "Belt width [mm]" entries as parseStrict reads them; none when an
    // entry is not a number (the caller then reads the row itself, which fails as parseStrict
    // does).
    std::vector<std::optional<std::vector<double>>> recommendedWidths;
    // Position of the first row without an effective diameter; none when every row has one.
    std::size_t firstWithoutEffectiveDiameter = kNone;
    // "CENTREDISTANCEALLOWANCES": rows in file order, and the running maxima of their "up to"
    // lengths, so that the first row reaching a length is a search (a cell that is not a number
    // reaches nothing).
    std::vector<std::size_t> allowanceRows;
    std::vector<double> upToDatumLengths;
    std::vector<double> upToPitchLengths;
    std::vector<double> upToDatumReach;
    std::vector<double> upToPitchReach;
  };

  static CatalogueIndex build(const BaseBeltData& data);

  CatalogueIndex() = default;
  CatalogueIndex(CatalogueIndex&&) noexcept = default;
  CatalogueIndex& operator=(CatalogueIndex&&) noexcept = default;
  // The sections found by type point into this index's own map.
  CatalogueIndex(const CatalogueIndex&) = delete;
  CatalogueIndex& operator=(const CatalogueIndex&) = delete;
  ~CatalogueIndex() = default;

  // The section's numbers; null when no searched table has a row of it.
  const Section* section(const std::string& name) const {
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
  }

  // The same for a type's section name, found by the type's code without hashing the name.
  // Inline: every stock length and diameter look-up of a candidate asks it.
  const Section* section(const BeltDriveType& type) const {
    const auto at = static_cast<std::size_t>(type.code);
    if (type.code >= 0 && at < byCode_.size()) {
      const ByCode& known = byCode_[at];
      // A copy of a type whose name was changed is looked up by that name.
      if (known.name && *known.name == type.shortName) return known.section;
    }
    return section(type.shortName);
  }

  // "BELTLENGTHCORRECTION" rows of a section in file order, with their "Up to pitch length" read
  // as a decimal number and as a whole number (0 when the text is not one), and their "Length
  // correction factor" as parseLenient reads it.
  struct LengthCorrections {
    std::vector<std::size_t> rows;
    std::vector<double> upToPitchLengths;
    std::vector<std::int64_t> upToWholePitchLengths;
    std::vector<double> factors;
  };
  // Null when the section has no such row.
  const LengthCorrections* lengthCorrections(const std::string& section) const {
    const auto it = lengthCorrections_.find(section);
    return it == lengthCorrections_.end() ? nullptr : &it->second;
  }

  // A stock row's width list of `column` (0: "Extra Column Name 1", 1: "Belt Width[mm]",
  // 2: "Belt width [mm]") read as numbers, by the row's position in its table; empty for a row
  // without a section.
  std::span<const double> stockWidths(std::size_t row, int column) const {
    const std::size_t at = row * kWidthColumns + static_cast<std::size_t>(column);
    return {widthValues_.data() + widthStarts_[at], widthValues_.data() + widthStarts_[at + 1]};
  }
  static constexpr std::size_t kWidthColumns = 3;

  // The list columns of a recommended row that the engines read as numbers.
  enum class PulleyColumn : std::uint8_t {
    flangeDia,
    weightA,
    weightB,
    minHoleMetric,
    maxHoleMetric,
    minHoleSAE,
    maxHoleSAE,
    dWidth,
    gFactor,
    costs,
  };
  static constexpr std::size_t kPulleyColumns = 10;

  // The entries of a list column of the recommended row at `row` of its table, each as
  // parseLenient reads it: as many as the list has (none for a row without a section).
  std::span<const double> pulleyNumbers(std::size_t row, PulleyColumn column) const {
    const Range& range = pulleyRanges_[row * kPulleyColumns + static_cast<std::size_t>(column)];
    return {pulleyValues_.data() + range.begin, pulleyValues_.data() + range.end};
  }

  // The limits of the allowance row at `row` of its table (every row, with a section or not).
  const AllowanceLimits& allowanceLimits(std::size_t row) const { return allowanceLimits_[row]; }
  // The limits of `row`: read at load when it is a row of `table` (the table the index was built
  // from), else read now (a lookup's empty row).
  AllowanceLimits limitsOf(const CentreDistanceAllowance& row,
                           const std::vector<CentreDistanceAllowance>& table) const;

  // The section's datum diameter differential (the first "DATUMDIAMETERDIFFERENTIALS" row of the
  // section), and its outside diameter differential (the first "OUTSIDEDIAMETERDIFFERENTIALS"
  // row); 0 when the section has no such row.
  double datumDifferential(const BeltDriveType& type) const;
  double outsideDifferential(const std::string& section) const {
    const auto it = outsideDifferentials_.find(section);
    return it == outsideDifferentials_.end() ? 0 : it->second;
  }

  // Calls f(entry) for every entry of a sorted list strictly closer than `tolerance` to `value`,
  // in list order; NaN matches nothing.
  template <typename F>
  static void forEachWithin(const std::vector<Entry>& sorted, double value, double tolerance,
                            F&& f) {
    if (std::isnan(value)) return;
    // A window twice as wide as the tolerance: the exact test below decides at the edges.
    const double low = value - 2 * tolerance;
    auto it = std::lower_bound(sorted.begin(), sorted.end(), low,
                               [](const Entry& e, double v) { return e.value < v; });
    for (; it != sorted.end() && !(it->value > value + 2 * tolerance); ++it) {
      if (std::fabs(it->value - value) < tolerance) f(*it);
    }
  }

  // True when an entry of the sorted list is strictly closer than `tolerance` to `value`.
  static bool anyWithin(const std::vector<Entry>& sorted, double value, double tolerance) {
    bool found = false;
    forEachWithin(sorted, value, tolerance, [&](const Entry&) { found = true; });
    return found;
  }

  // Position of the first of `values` at or above `value`, found in `reach` (their running
  // maxima); values.size() when none reaches it. NaN reaches nothing and is reached by nothing.
  static std::size_t firstReaching(const std::vector<double>& reach,
                                   const std::vector<double>& values, double value) {
    if (std::isnan(value)) return values.size();
    if (std::isinf(value) && value < 0) {
      // Every number reaches minus infinity; the running maxima cannot tell a NaN cell from it.
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i])) return i;
      }
      return values.size();
    }
    return static_cast<std::size_t>(std::lower_bound(reach.begin(), reach.end(), value) -
                                    reach.begin());
  }

 private:
  // The steps of build, in order: the stock rows and their sections' length columns; the
  // section of each recommended row (returned, row by row; null for a row of none); the
  // recommended rows' pulley columns; their diameters, grooves, widths and flanges; the
  // centre-distance allowances; the sections' differentials; the length corrections; the sorted
  // lookups and the sections by type code.
  void indexStockRows(const BaseBeltData& data);
  std::vector<Section*> indexRecommendedRows(const BaseBeltData& data);
  void readPulleyColumns(const BaseBeltData& data, const std::vector<Section*>& owners);
  void readRecommendedFigures(const BaseBeltData& data, const std::vector<Section*>& owners);
  void indexAllowances(const BaseBeltData& data);
  void readDifferentials(const BaseBeltData& data);
  void indexLengthCorrections(const BaseBeltData& data);
  void sortAndKeyByCode();

  // A type's section name and its section (null when it has none), by the type's code.
  struct ByCode {
    const std::string* name = nullptr;
    const Section* section = nullptr;
    double datumDifferential = 0;
  };

  std::unordered_map<std::string, Section> sections_;
  std::unordered_map<std::string, double> datumDifferentials_;
  std::unordered_map<std::string, double> outsideDifferentials_;
  std::unordered_map<std::string, LengthCorrections> lengthCorrections_;
  // Stock widths of every row, one list after the other; a list of row r and column c starts at
  // widthStarts_[r * kWidthColumns + c] and ends where the next starts.
  std::vector<double> widthValues_;
  std::vector<std::uint32_t> widthStarts_{0};
  // The pulley columns' numbers: the list of row r and column c is
  // pulleyRanges_[r * kPulleyColumns + c] of pulleyValues_. Lists with the same texts as the
  // row before (most of them) or, for the second weight column, as the first share their numbers.
  struct Range {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  std::vector<double> pulleyValues_;
  std::vector<Range> pulleyRanges_;
  std::vector<AllowanceLimits> allowanceLimits_;
  std::vector<ByCode> byCode_;
};

// A catalogue's index, built at its first use (at load for the loaded catalogues). A copy of a
// catalogue starts without one, so a copy edited before its first search is indexed as edited;
// a catalogue is not changed after its first search.
class CatalogueIndexHolder {
 public:
  CatalogueIndexHolder() = default;
  CatalogueIndexHolder(const CatalogueIndexHolder&) noexcept {}
  CatalogueIndexHolder(CatalogueIndexHolder&&) noexcept {}
  CatalogueIndexHolder& operator=(const CatalogueIndexHolder&) noexcept {
    reset();
    return *this;
  }
  CatalogueIndexHolder& operator=(CatalogueIndexHolder&&) noexcept {
    reset();
    return *this;
  }
  ~CatalogueIndexHolder() = default;

  // The index is derived from the rows and never part of a comparison.
  bool operator==(const CatalogueIndexHolder&) const { return true; }

  const CatalogueIndex& get(const BaseBeltData& data) const {
    if (const CatalogueIndex* index = ready_.load(std::memory_order_acquire)) return *index;
    return build(data);
  }

 private:
  const CatalogueIndex& build(const BaseBeltData& data) const;

  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.store(nullptr, std::memory_order_release);
    index_.reset();
  }

  mutable std::atomic<const CatalogueIndex*> ready_{nullptr};
  mutable std::mutex mutex_;
  mutable std::unique_ptr<const CatalogueIndex> index_;
};

}  // namespace quorvane
