// The reports drawn with QPdfWriter and QPainter from the application's fonts and pictures.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <string>

#include "quorvel/pdf/repos/pdf_repo.h"

namespace quorvel {

class PainterPdfRepo : public PdfRepo {
 public:
  // Records a report's usage event without waiting for it (the app passes
  // AppEventsLogger::logEvent).
  using EventRecorder = std::function<void(const std::string& event)>;

  // `assetsRoot` is the folder holding "assets/"; `today` gives the header's date.
  explicit PainterPdfRepo(
      QString assetsRoot, std::function<QDate()> today = [] { return QDate::currentDate(); },
      EventRecorder recordEvent = {});

  QCoro::Task<Result<QByteArray>> generateLayoutPDF(QByteArray drawingPng, ReportData data,
                                                    ReportSettings settings) override;
  QCoro::Task<Result<QByteArray>> generateTensioningPDF(ReportData data,
                                                        ReportSettings settings) override;
  QCoro::Task<Result<QByteArray>> generateResultTablePDF(
      ReportSettings settings, std::vector<ReportSolutionRow> rows) override;

  // The same documents, built at once.
  Result<QByteArray> layoutPdf(const QByteArray& drawingPng, const ReportData& data,
                               const ReportSettings& settings) const;
  Result<QByteArray> tensioningPdf(const ReportData& data, const ReportSettings& settings) const;
  Result<QByteArray> resultTablePdf(const ReportSettings& settings,
                                    const std::vector<ReportSolutionRow>& rows) const;

 private:
  QString _assetsRoot;
  std::function<QDate()> _today;
  EventRecorder _recordEvent;
};

}  // namespace quorvel
