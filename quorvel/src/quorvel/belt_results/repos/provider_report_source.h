// The report data of the design adapter's current drive, as the door hands them out.
#pragma once

#include "quorvel/belt_results/repos/belt_report_source.h"

namespace quorvel {

class ProviderReportSource : public BeltReportSource {
 public:
  explicit ProviderReportSource(QuorvaneBeltDataSdkProvider& provider) : _provider(provider) {}
  std::optional<ReportData> calculatePdfValues(bool tensioning, bool layout,
                                               const ReportSettings& settings,
                                               const SolutionData& solution) override;

 private:
  QuorvaneBeltDataSdkProvider& _provider;
};

}  // namespace quorvel
