// The belt library's diagnostics ("Total Rows: ...", the load failures of its calls that never
// throw) in the category "quorvel.belt_data". They are debug lines, off unless a logging rule
// turns them on (QT_LOGGING_RULES="quorvel.belt_data.debug=true"): a user's run prints none.
#pragma once

#include <QLoggingCategory>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcBeltData)

// Hands every later line of the library to `lcBeltData` instead of stderr.
void routeBeltDataDiagnostics();

}  // namespace quorvel
