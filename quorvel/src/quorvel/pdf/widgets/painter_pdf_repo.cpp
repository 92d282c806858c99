#include "quorvel/pdf/widgets/painter_pdf_repo.h"

#include "quorvel/pdf/widgets/belt_tensioning_page.h"
#include "quorvel/pdf/widgets/drive_details_page.h"
#include "quorvel/pdf/widgets/result_table_page.h"

namespace quorvel {

PainterPdfRepo::PainterPdfRepo(QString assetsRoot, std::function<QDate()> today,
                               EventRecorder recordEvent)
    : _assetsRoot(std::move(assetsRoot)),
      _today(std::move(today)),
      _recordEvent(std::move(recordEvent)) {}

Result<QByteArray> PainterPdfRepo::layoutPdf(const QByteArray& drawingPng, const ReportData& data,
                                             const ReportSettings& settings) const {
  if (_recordEvent) _recordEvent("download_drive_details_pdf");
  return DriveDetailsPage().generatePDF(_assetsRoot, drawingPng, data, settings, _today());
}

Result<QByteArray> PainterPdfRepo::tensioningPdf(const ReportData& data,
                                                 const ReportSettings& settings) const {
  if (_recordEvent) _recordEvent("download_belt_tensioning_pdf");
  return BeltTensioningPage().generatePDF(_assetsRoot, data, settings, _today());
}

Result<QByteArray> PainterPdfRepo::resultTablePdf(
    const ReportSettings& settings, const std::vector<ReportSolutionRow>& rows) const {
  if (_recordEvent) _recordEvent("download_result_table_pdf");
  return ResultTablePage().generatePDF(_assetsRoot, settings, rows, _today());
}

// The documents are drawn on the calling (UI) thread: the fonts are registered with the GUI
// font database, which belongs to that thread.
QCoro::Task<Result<QByteArray>> PainterPdfRepo::generateLayoutPDF(QByteArray drawingPng,
                                                                  ReportData data,
                                                                  ReportSettings settings) {
  co_return layoutPdf(drawingPng, data, settings);
}

QCoro::Task<Result<QByteArray>> PainterPdfRepo::generateTensioningPDF(ReportData data,
                                                                      ReportSettings settings) {
  co_return tensioningPdf(data, settings);
}

QCoro::Task<Result<QByteArray>> PainterPdfRepo::generateResultTablePDF(
    ReportSettings settings, std::vector<ReportSolutionRow> rows) {
  co_return resultTablePdf(settings, rows);
}

}  // namespace quorvel
