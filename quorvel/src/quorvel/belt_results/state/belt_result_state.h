// The results screen's state: the rows of the last finished calculation, the solutions behind
// them, the row selection, report choices and bytes, and why nothing was found. States are
// never compared: every emitted copy reaches the listeners.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "quorvel/belt_results/model/belt_result.h"
#include "quorvel/provider/belt_values.h"

namespace quorvel {

struct DriveHistoryEntity;  // the saved project record, owned by the drive history

struct BeltResultState {
  bool isAllFormatSelected = false;
  bool isTableFormatSelected = false;
  bool isDriveLayoutFormatSelected = false;
  bool isBeltTensionFormatSelected = false;
  // Shared, never changed after a calculation built them: copies of the state stay cheap.
  std::shared_ptr<const std::vector<BeltResult>> beltResultList;
  std::shared_ptr<const std::vector<SolutionData>> solutionDataList;
  std::optional<std::string> selectedResultId;
  bool isLoading = false;
  bool clearFilter = false;                    // one-shot: the grid drops its column filters
  std::optional<QByteArray> driveLayoutImage;  // PNG of the drawing on the design screen
  std::optional<QByteArray> driveLayoutBytes;
  std::optional<QByteArray> beltTensioningBytes;
  std::optional<QByteArray> resultTableBytes;
  bool isPdfGenerationCompleted = false;
  bool shouldShowWarningMessages = false;
  bool isLimitedSolution = true;
  std::string customerInformation;
  std::shared_ptr<const DriveHistoryEntity> historyEntity;
  // The rejection counts of the calculation whose rows (or lack of rows) this state shows.
  RejectionCounts rejections;
  // Set when the last calculation failed; the screen tells the user.
  std::optional<std::string> errorMessage;
  // Set when a requested report could not be produced (which one and why); the reports that
  // were produced are delivered all the same.
  std::optional<std::string> reportError;

  static BeltResultState empty() { return {}; }
  static BeltResultState clear(std::string customerInformation) {
    BeltResultState s;
    s.customerInformation = std::move(customerInformation);
    return s;
  }

  // A copy for the next emission: the one-shot filter signal is off unless set again.
  BeltResultState next() const {
    BeltResultState copy = *this;
    copy.clearFilter = false;
    return copy;
  }

  const std::vector<BeltResult>& rows() const {
    static const std::vector<BeltResult> none;
    return beltResultList ? *beltResultList : none;
  }
  const std::vector<SolutionData>& solutions() const {
    static const std::vector<SolutionData> none;
    return solutionDataList ? *solutionDataList : none;
  }
  // The solution behind the selected row; none when no row is selected or the id is not a
  // position in the solution list.
  const SolutionData* selectedSolution() const;
};

}  // namespace quorvel
