#include "quorvel/drive_design/state/saved_project_update.h"

#include <utility>

#include "quorvel/drive_design/state/saved_project_mapping.h"

namespace quorvel {

QCoro::Task<Result<void>> createUpdatedRecord(DriveHistoryCubit& history,
                                              std::shared_ptr<DriveHistoryEntity> record,
                                              std::string name, std::string description,
                                              const DriveDesignState& designState,
                                              const ServiceFactorState& factorState) {
  // Rewritten before the first suspension: the states are only read here.
  record->name = std::move(name);
  record->description = std::move(description);
  rewriteDesignOf(*record, designState, factorState);
  co_return co_await history.updateRecord(std::move(record));
}

}  // namespace quorvel
