#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/pulley_xy.h"

namespace quorvane {

// What an engine's _processDrive reads for a pulley of a section (by recommended row and
// column), read once per place and kept with the section's figures: every pass over a pair
// reads the same few places again. Engines derive to add the columns only they read.
struct PulleyPlace {
  std::string fit;
  double flangeDiameter = 0;
  double weight = 0;
  double minHoleMetric = 0;
  double maxHoleMetric = 0;
  double minHoleSAE = 0;
  double maxHoleSAE = 0;
  double dWidth = 0;
  double pCosts = 0;
  std::string sap;

  // Fit to price, in the order the plain reads set them; the SAP number is left to the caller,
  // whose plain read sets it before or after the belt's cost.
  void placeUpToPrice(PulleyXY& pulley) const {
    pulley.fit = fit;
    pulley.flangeDiameter = flangeDiameter;
    pulley.weight = weight;
    if (pulley.shaftType == TShaftType::stMetric) {
      pulley.minHole = minHoleMetric;
      pulley.maxHole = maxHoleMetric;
    } else {
      pulley.minHole = minHoleSAE;
      pulley.maxHole = maxHoleSAE;
    }
    pulley.dWidth = dWidth;
    pulley.pCosts = pCosts;
  }
};

// Places read so far, by row and column. Bounded: a run over a section reads a few hundred.
template <class Place>
class PulleyPlaces {
 public:
  const Place* find(int row, int column) const {
    const auto found = places_.find(key(row, column));
    return found == places_.end() ? nullptr : &found->second;
  }

  const Place& keep(int row, int column, Place place) {
    if (places_.size() >= kLimit) places_.clear();
    return places_.insert_or_assign(key(row, column), std::move(place)).first->second;
  }

  // As keep, with the place `make` returns built straight in the table rather than moved there
  // (a place holds a few strings). Nothing is kept when `make` throws.
  template <class Make>
  const Place& keepMade(int row, int column, Make&& make) {
    struct Built {
      Make& make;
      operator Place() const { return make(); }  // the returned place initialises the entry
    };
    if (places_.size() >= kLimit) places_.clear();
    return places_.insert_or_assign(key(row, column), Built{make}).first->second;
  }

 private:
  static constexpr std::size_t kLimit = 4096;

  static std::uint64_t key(int row, int column) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32 |
           static_cast<std::uint32_t>(column);
  }

  std::unordered_map<std::uint64_t, Place> places_;
};

}  // namespace quorvane
