#include "quorvel/drive_design/drive_design_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcDriveDesign, "quorvel.drive_design")
}  // namespace quorvel
