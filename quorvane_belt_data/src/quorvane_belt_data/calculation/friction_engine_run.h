#pragma once

// What the steps of one friction engine run share: the run's state and a few small helpers.
// Only the engine's own files (friction_engine.cpp and the friction_*.cpp steps) include this.

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/v_belt_data.h"

namespace quorvane {

namespace FrictionRun {

inline constexpr double kLn10 = 2.302585092994046;

inline double log10Of(double x) {
  return std::log(x) / kLn10;
}

inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// A count from an up-rounded real number; none when it is not a usable whole number.
inline std::optional<int> ceilCount(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double up = std::ceil(value);
  if (up < INT_MIN / 2.0 || up > INT_MAX / 2.0) return std::nullopt;
  return static_cast<int>(up);
}

}  // namespace FrictionRun

struct FrictionEngine::Run {
  const BeltDriveType& type;
  BeltDriveXY& drive;
  ResultTask& task;
  const VBeltData& data;
  const PulleyXY& drivenTemplate;
  bool strict;
  // A stock length in file order with its limits and its allowance row, the catalogue's own (it
  // outlives the tables, like `rows`): the loop over the lengths reads steps of four words. A
  // length of 0 takes its allowance from the belt's current length, so it is looked up when it is
  // tried.
  struct StockStep {
    double length = 0;
    double minTakeUp = 0;
    double minSlackOff = 0;
    const CentreDistanceAllowance* allowance = nullptr;
    // The last step of the run from here of finite, non-falling lengths with the same limits,
    // bit for bit.
    std::size_t risingTo = 0;
  };
  // What a run reads from its section's rows, kept with the section's figures for the type's
  // next run over the same catalogue.
  struct Tables {
    const std::type_info* engine = nullptr;  // the engine class that read them
    std::vector<const RecommendedPulleyDiameter*> rows;
    double outsideDifferential = 0;
    double maxSpeed = 0;
    double overallSpeed = 0;
    SectionRating rating{};  // the section's rating figures
    std::vector<SyncEngineMath::ChartVertex> chart;
    // By row: the standard diameter.
    std::vector<double> diameters;
    // The section's stock lengths, read at the first search.
    std::optional<std::vector<StockStep>> stock;
  };
  Tables& tables;
  SyncEngineMath::SpeedWindow window{};
  std::optional<AdjustableSearch> search{};  // positions tried over the stock lengths
  // The last pair judged outside the speed window without its rounded ratio and speed.
  struct UnwrittenPair {
    double ratio = 0;
    double driverSpeed = 0;
  };
  std::optional<UnwrittenPair> unwrittenPair{};
  // The groove counts of a recommended row, read at the catalogue's load.
  const std::vector<double>& groovesOf(int row) const {
    return data.index().section(type)->recommendedGrooves[static_cast<std::size_t>(row)];
  }
  // The groove counts a pair shares, found at its first count search; every stock length of
  // the pair searches them again. They depend only on the two lists' values, and most rows of
  // a section list the same counts, so a later pair with lists of the same values (bit for
  // bit) searches them too.
  std::optional<BeltDriveUtils::SharedDimensions> pairShared{};
  std::vector<double> sharedDriver{};
  std::vector<double> sharedDriven{};
  FilterResult sharedNearest(const std::vector<double>& driverGrooves,
                             const std::vector<double>& drivenGrooves, double target) {
    if (!pairShared || !FrictionRun::sameBits(sharedDriver, driverGrooves) ||
        !FrictionRun::sameBits(sharedDriven, drivenGrooves)) {
      pairShared.emplace(driverGrooves, drivenGrooves);
      sharedDriver = driverGrooves;
      sharedDriven = drivenGrooves;
    }
    return pairShared->nearest(target);
  }
};

}  // namespace quorvane
