// Updating a saved project from the design on screen: the design side rewrites the record, the
// drive-history holder stores it.
#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/service_factor/state/service_factor_state.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {

// Gives the record the name, the description and the design and service-factor states (as
// rewriteDesignOf does), then has `history` store it as an edit (updateRecord).
QCoro::Task<Result<void>> createUpdatedRecord(DriveHistoryCubit& history,
                                              std::shared_ptr<DriveHistoryEntity> record,
                                              std::string name, std::string description,
                                              const DriveDesignState& designState,
                                              const ServiceFactorState& factorState);

}  // namespace quorvel
