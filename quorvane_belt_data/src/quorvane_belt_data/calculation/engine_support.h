#pragma once

// Small pieces every calculation engine needs: reading positional list cells of a catalogue row,
// the marks of a pulley that is not a catalogue pulley, and keeping the calculation's service
// factor intact across engine runs.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/pulley_places.h"
#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {
struct BeltDriveXY;
}

namespace quorvane::EngineSupport {

// Whether the drive's solution admits several pulley positions.
bool isMultipleSolution(const BeltDriveXY& drive);

// Entry `column` of a row's list, or null when the list is shorter.
inline const std::string* entryAt(const std::vector<std::string>& list, int column) {
  if (column < 0 || column >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(column)];
}

// The entry read as a number; a missing or non-numeric entry counts as 0.
inline double numberAt(const std::vector<std::string>& list, int column) {
  const std::string* entry = entryAt(list, column);
  return entry ? parseLenient(*entry) : 0;
}

inline std::string textAt(const std::vector<std::string>& list, int column) {
  const std::string* entry = entryAt(list, column);
  return entry ? *entry : std::string();
}

// The same for a list cell of a catalogue row.
inline std::optional<std::string> entryAt(const TextList& list, int column) {
  if (column < 0 || column >= static_cast<int>(list.size())) return std::nullopt;
  return list[static_cast<std::size_t>(column)];
}
inline double numberAt(const TextList& list, int column) {
  if (column < 0 || column >= static_cast<int>(list.size())) return 0;
  return parseLenient(list.view(static_cast<std::size_t>(column)));
}
inline std::string textAt(const TextList& list, int column) {
  if (column < 0 || column >= static_cast<int>(list.size())) return {};
  return list[static_cast<std::size_t>(column)];
}

// The pulley columns of one of the catalogue's own recommended rows as numbers, read at load.
class PulleyNumbers {
 public:
  using Column = CatalogueIndex::PulleyColumn;

  PulleyNumbers(const BaseBeltData& data, const RecommendedPulleyDiameter& row)
      : index_(data.index()), row_(positionOf(data, row)) {}

  std::span<const double> operator[](Column column) const {
    return index_.pulleyNumbers(row_, column);
  }

 private:
  static std::size_t positionOf(const BaseBeltData& data, const RecommendedPulleyDiameter& row) {
    const std::vector<RecommendedPulleyDiameter>& table = data.recommendedPulleyDiameters;
    const std::less_equal<const RecommendedPulleyDiameter*> notAfter;
    if (table.empty() || !notAfter(table.data(), &row) || !notAfter(&row, &table.back())) {
      throw std::logic_error("The recommended pulley row is not one of the catalogue's");
    }
    return static_cast<std::size_t>(&row - table.data());
  }

  const CatalogueIndex& index_;
  std::size_t row_;
};

// Entry `column` of a list column read at load; a missing entry counts as 0, as numberAt of the
// text gives it.
inline double numberAt(std::span<const double> numbers, int column) {
  if (column < 0 || column >= static_cast<int>(numbers.size())) return 0;
  return numbers[static_cast<std::size_t>(column)];
}

// The cells of a pulley place at `column` of a recommended row that every line reads alike; the
// flange diameter, kept in a different cell by each kind of line, is the caller's.
inline void readPlaceCells(const PulleyNumbers& numbers, const RecommendedPulleyDiameter& r,
                           int column, PulleyNumbers::Column weight, PulleyPlace& p) {
  using Column = PulleyNumbers::Column;
  p.fit = textAt(r.nominalTaperLockBushFit, column);
  p.weight = numberAt(numbers[weight], column);
  p.minHoleMetric = numberAt(numbers[Column::minHoleMetric], column);
  p.maxHoleMetric = numberAt(numbers[Column::maxHoleMetric], column);
  p.minHoleSAE = numberAt(numbers[Column::minHoleSAE], column);
  p.maxHoleSAE = numberAt(numbers[Column::maxHoleSAE], column);
  p.dWidth = numberAt(numbers[Column::dWidth], column);
  p.pCosts = column >= 0 && column < static_cast<int>(r.listPrice.size())
                 ? r.listPrice[static_cast<std::size_t>(column)]
                 : 0;
  p.sap = textAt(r.sap, column);
}

// Rows an engine run makes room for at its start: most types give fewer, so their rows are not
// moved as the list grows.
inline constexpr std::size_t kRowsReserved = 32;

// Appends the row `make` returns, built straight in the list's storage rather than moved there
// (a row holds some fifteen strings). Nothing is appended when `make` throws.
template <class Row, class Make>
Row& appendRow(std::vector<Row>& rows, Make&& make) {
  struct Built {
    Make& make;
    operator Row() const { return make(); }  // the returned row initialises the element itself
  };
  return rows.emplace_back(Built{make});
}

// For the span of a stock-length search: the task's allowance is read in place (the search
// points `lengthAllowance` at the row of the length in hand) instead of copied at every length.
// `copyOut` leaves the task as a copy at every length would; a search left by an exception
// leaves no pointer behind.
class LengthAllowanceInPlace {
 public:
  explicit LengthAllowanceInPlace(ResultTask& task) : task_(task) {}
  ~LengthAllowanceInPlace() { task_.lengthAllowance = nullptr; }
  LengthAllowanceInPlace(const LengthAllowanceInPlace&) = delete;
  LengthAllowanceInPlace& operator=(const LengthAllowanceInPlace&) = delete;
  void copyOut() const {
    if (task_.lengthAllowance) task_.centreDistanceAllowance = *task_.lengthAllowance;
    task_.lengthAllowance = nullptr;
  }
  // For a caller that sets the task's copy itself right after.
  void release() const { task_.lengthAllowance = nullptr; }

 private:
  ResultTask& task_;
};

// A belt count held as a double, cut to a whole number for the catalogue lookups; a count that
// is not finite or absurdly large looks up nothing.
inline int wholeCount(double count) {
  if (!std::isfinite(count) || std::abs(count) > 1e9) return 0;
  return static_cast<int>(truncToInt(count));
}

// A pulley that is not a catalogue pulley: fit "N/A" and no flange, weight, bore limits or face.
inline void markNonCatalogue(PulleyXY& pulley) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  pulley.fit = "N/A";
  pulley.flangeDiameter = kNaN;
  pulley.weight = kNaN;
  pulley.minHole = kNaN;
  pulley.maxHole = kNaN;
  pulley.dWidth = kNaN;
}

// The driven pulley's service factor point and value as a run found them, put back when the run
// ends (also on an error): the run's own writes stay inside it, so the next engine of the same
// calculation starts from the calculation's factor.
class ServiceFactorRestore {
 public:
  explicit ServiceFactorRestore(PulleyXY& pulley)
      : pulley_(pulley), point_(pulley.serviceFactor), value_(*pulley.serviceFactor) {}
  ~ServiceFactorRestore() {
    *point_ = value_;
    pulley_.serviceFactor = point_;
  }
  ServiceFactorRestore(const ServiceFactorRestore&) = delete;
  ServiceFactorRestore& operator=(const ServiceFactorRestore&) = delete;

 private:
  PulleyXY& pulley_;
  std::shared_ptr<Point> point_;
  Point value_;
};

// The shaft check of both engine frames: calls onOutOfRange when the pulley's shaft needs a
// bore outside the pulley's bore limits (a shaft of no listed size is refused before any engine
// runs).
void checkShaftBore(const PulleyXY& pulley, const ShaftData& shafts,
                    const std::function<void()>& onOutOfRange);

// Overall length of a two-pulley drive along x: outer edge to outer edge plus the section's
// outside diameter differential (CatalogueIndex::outsideDifferential of the line's catalogue).
double overallLength(const PulleyXY& driver, const PulleyXY& driven, double differential);

}  // namespace quorvane::EngineSupport
