#pragma once

// What a calculation runs with beyond its drive and inputs: the threads its product lines run on
// and the pool that lends them, the accelerator of the adjustable-pulley search, the figures of
// sections kept from one run for the next, and the catalogues tests give the friction lines in
// place of the loaded ones. The caller owns one and hands it to every run, as a solver takes its
// options and context per solve: nothing of it is process-wide, so two callers (the application
// and a test, two tests) never see each other's settings. The rows do not depend on the threads,
// the accelerator or the kept figures.
//
// Settings are changed between runs, not during one; a context may serve several runs at once
// (its pool and its kept figures take turns).

#include <memory>
#include <stdexcept>
#include <utility>

#include "quorvane_belt_data/calculation/calculation_pool.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/models/product_line.h"

namespace quorvane {

class VBeltData;
class ShaftData;

class RunContext {
 public:
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Threads one calculation's product lines run on, the calling thread included (at least 1;
  // 4 unless set).
  void setThreads(unsigned threads) { threads_ = threads < 1 ? 1 : threads; }
  unsigned threads() const { return threads_; }
  // The helper threads of this context's runs, started at the first run that wants them.
  CalculationPool& pool() { return pool_; }

  // The accelerator of the adjustable-pulley search (AdjustableSearch): on unless set. Off, each
  // search is the plain halving and no stock length is skipped; the rows are the same.
  void setAccelerated(bool on) { accelerated_ = on; }
  bool accelerated() const { return accelerated_; }

  // Section figures kept from ended runs for the next run of the same catalogue and type. A
  // program that calculates once, like the driver, turns keeping off: the figures then go with
  // their run instead of staying resident.
  KeptSectionFigures& keptFigures() { return kept_; }

  // Tests: the catalogue the engines of a friction line (dravik, ostrel) read instead of the
  // loaded one, and the shaft catalogue their bore checks read; null (the default) for the
  // loaded ones. An engine's own catalogueOverride, set on that engine, comes first.
  // Throws std::invalid_argument for any other line.
  void overrideCatalogue(ProductLine line, std::shared_ptr<const VBeltData> catalogue) {
    if (line == ProductLine::dravik) {
      dravik_ = std::move(catalogue);
    } else if (line == ProductLine::ostrel) {
      ostrel_ = std::move(catalogue);
    } else {
      throw std::invalid_argument("Only the friction lines read a catalogue in place of theirs");
    }
  }
  void overrideShafts(std::shared_ptr<const ShaftData> shafts) { shafts_ = std::move(shafts); }
  const std::shared_ptr<const VBeltData>& catalogueOverride(ProductLine line) const {
    static const std::shared_ptr<const VBeltData> kNone;
    if (line == ProductLine::dravik) return dravik_;
    if (line == ProductLine::ostrel) return ostrel_;
    return kNone;
  }
  const std::shared_ptr<const ShaftData>& shaftsOverride() const { return shafts_; }

 private:
  unsigned threads_ = 4;
  bool accelerated_ = true;
  std::shared_ptr<const VBeltData> dravik_;
  std::shared_ptr<const VBeltData> ostrel_;
  std::shared_ptr<const ShaftData> shafts_;
  // Declared last: the pool's helpers are joined before the figures they may still hold go.
  KeptSectionFigures kept_;
  CalculationPool pool_;
};

}  // namespace quorvane
