#include "quorvel/provider/belt_data_diagnostics.h"

#include <QString>
#include <string_view>

#include "quorvane_belt_data/util/diagnostics.h"

namespace quorvel {

Q_LOGGING_CATEGORY(lcBeltData, "quorvel.belt_data", QtInfoMsg)

void routeBeltDataDiagnostics() {
  quorvane::diagnostics::setSink([](std::string_view line) {
    // The library's lines may start with a blank line of their own.
    const QString text =
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).trimmed();
    if (!text.isEmpty()) qCDebug(lcBeltData).noquote() << text;
  });
}

}  // namespace quorvel
