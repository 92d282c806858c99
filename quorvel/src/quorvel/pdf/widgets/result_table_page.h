// The result table report: every solution row in fourteen columns with the cost index, the
// column titles repeated on every page.
#pragma once

#include <QByteArray>
#include <QDate>
#include <vector>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/shared/models/result.h"
#include "quorvel/shared/units.h"

namespace quorvel {

class ResultTablePage {
 public:
  Result<QByteArray> generatePDF(const QString& assetsRoot, const ReportSettings& settings,
                                 const std::vector<ReportSolutionRow>& rows, QDate today,
                                 int* pageCount = nullptr) const;

  // "N/S" when the row or the lowest cost has no positive cost, else the ratio with 2 decimals.
  static QString costIndex(double cost, double lowestCost);
  // The smallest cost of all rows, rows without a cost (-1) included; -1 for no rows.
  static double lowestCost(const std::vector<ReportSolutionRow>& rows);
  static bool containsSpecificBushing(const ReportSolutionRow& row);
  // The fourteen cell texts of a row.
  static QStringList cells(const ReportSolutionRow& row, LengthUnit unit, double lowestCost);
};

}  // namespace quorvel
