#include "quorvel/belt_results/repos/provider_report_source.h"

namespace quorvel {

std::optional<ReportData> ProviderReportSource::calculatePdfValues(bool tensioning, bool layout,
                                                                   const ReportSettings& settings,
                                                                   const SolutionData& solution) {
  return _provider.calculatePdfValues(tensioning, layout, settings, solution);
}

}  // namespace quorvel
