#include "quorvel/provider/provider_report_source.h"

#include <stdexcept>

#include "quorvel/provider/report_data_mapping.h"

namespace quorvel {

std::optional<ReportData> ProviderReportSource::calculatePdfValues(bool tensioning, bool layout,
                                                                   const ReportSettings& settings,
                                                                   const SolutionData& solution) {
  BeltDriveXY* drive = _provider.getBeltDrive();
  if (!drive) throw std::runtime_error("there is no current drive");
  quorvane::PdfSettings packageSettings;
  for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
    packageSettings[it.key().toStdString()] = it.value().toString().toStdString();
  }
  const auto data = _provider.quorvaneBeltData()->pdfDataManager.calculatePdfValues(
      *drive, tensioning, layout, packageSettings, solution);
  if (!data) return std::nullopt;
  ReportData report = toReportData(*data);
  report.isDriveNAdjustable = drive->belt.adjustableIndex == 1;
  return report;
}

}  // namespace quorvel
