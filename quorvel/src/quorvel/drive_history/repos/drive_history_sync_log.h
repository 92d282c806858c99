// The synchronisation's log, shared by the sources of DriveHistoryService.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDriveHistorySync)
