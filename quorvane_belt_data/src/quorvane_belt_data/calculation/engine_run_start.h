#pragma once

// The start every engine run makes, held until the run ends: the run's own rejection counts
// where no calculation collects them, its catalogues pinned, the section's figures read once and
// kept in the run context for the type's next run over the same catalogue, and the rows of the
// engine's last run cleared.

#include <memory>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/run_catalogues.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

template <class Line>
class EngineRunStart {
 public:
  // Over `catalogue` (and `shafts` when given, see RunCatalogues::begin) in the engine's
  // `held`; `results` is the engine's row list.
  EngineRunStart(RunCatalogues<Line>& held, std::shared_ptr<const Line> catalogue,
                 std::shared_ptr<const ShaftData> shafts, const BeltDriveType& type,
                 RunContext& context, std::vector<SolutionData>& results)
      : catalogue_(std::move(catalogue)),
        pinned_(held.begin(catalogue_, std::move(shafts))),
        figures_(catalogue_, type, context.keptFigures()) {
    results.clear();
    results.reserve(EngineSupport::kRowsReserved);
  }
  EngineRunStart(const EngineRunStart&) = delete;
  EngineRunStart& operator=(const EngineRunStart&) = delete;

  // The run's line catalogue.
  const Line& data() const { return *catalogue_; }

 private:
  // Counts into the run's own counts, also when called outside a calculation's run.
  EngineRunScope counting_;
  // Held here for the run; the engine hands out copies that own nothing.
  std::shared_ptr<const Line> catalogue_;
  typename RunCatalogues<Line>::Run pinned_;
  SectionFigures figures_;
};

}  // namespace quorvane
