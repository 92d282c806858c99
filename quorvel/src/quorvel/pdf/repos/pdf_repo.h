// The three PDF reports. Each operation completes with the finished document's bytes, or with
// a failure (an asset, the font or the drawing could not be read) and then no document at all.
#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <vector>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {

class PdfRepo {
 public:
  virtual ~PdfRepo() = default;
  virtual QCoro::Task<Result<QByteArray>> generateLayoutPDF(QByteArray drawingPng, ReportData data,
                                                            ReportSettings settings) = 0;
  virtual QCoro::Task<Result<QByteArray>> generateTensioningPDF(ReportData data,
                                                                ReportSettings settings) = 0;
  // `rows` in the order they are to be printed (the caller sorts them by drive cost).
  virtual QCoro::Task<Result<QByteArray>> generateResultTablePDF(
      ReportSettings settings, std::vector<ReportSolutionRow> rows) = 0;
};

}  // namespace quorvel
