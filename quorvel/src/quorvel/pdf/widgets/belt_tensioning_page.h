// The belt tensioning report: tension table, installation notes, the tensioning picture and the
// three tools with their article numbers. The same for every belt type.
#pragma once

#include <QByteArray>
#include <QDate>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {

class BeltTensioningPage {
 public:
  Result<QByteArray> generatePDF(const QString& assetsRoot, const ReportData& data,
                                 const ReportSettings& settings, QDate today) const;
};

}  // namespace quorvel
