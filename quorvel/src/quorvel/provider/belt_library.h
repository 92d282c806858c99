// The door's own hold on the belt library and the translations between the library's values and
// the door's. Only the door's sources (and tests that set the library up) include this header;
// screens and holders see the values of belt_values.h alone.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/provider/belt_values.h"
#include "quorvel/provider/report_data.h"

namespace quorvane {
struct PdfData;
}  // namespace quorvane

namespace quorvel {

// The library's facade (catalogue loading, the design session, service factors, report data),
// shared by the door's catalogue loader and its design adapter, and the run context its
// calculations run with (the threads and their pool, the accelerator, the section figures kept
// from one calculation for the next); the context lives as long as the door does.
class BeltLibrary {
 public:
  explicit BeltLibrary(std::shared_ptr<quorvane::QuorvaneBeltData> facade)
      : _facade(std::move(facade)), _context(std::make_unique<quorvane::RunContext>()) {}

  quorvane::QuorvaneBeltData& facade() const { return *_facade; }
  quorvane::BeltDataManager& session() const { return _facade->beltDataManger; }
  quorvane::RunContext& runContext() const { return *_context; }

 private:
  std::shared_ptr<quorvane::QuorvaneBeltData> _facade;
  std::unique_ptr<quorvane::RunContext> _context;
};

// The row as the library calculated it, kept for the reports of that row.
struct SolutionRecord {
  quorvane::SolutionData row;
};

BeltCategory toValue(const quorvane::BeltCategory& category);
BeltDesignType toValue(const quorvane::BeltDesignType& family);
BeltDriveType toValue(const quorvane::BeltDriveType& section);
quorvane::BeltDriveType toLibrary(const BeltDriveType& section);
BeltType toValue(const quorvane::BeltType& group);
std::vector<BeltType> toValues(const std::vector<quorvane::BeltType>& groups);
ServiceFactorDriveData toValue(const quorvane::ServiceFactorDriveData& machine);
quorvane::NewDriveInputs toLibrary(const NewDriveInputs& inputs);
quorvane::ExistingDriveInputs toLibrary(const ExistingDriveInputs& inputs);
RejectionCounts toValue(const quorvane::RejectionCounts& counts);
SolutionData toValue(quorvane::SolutionData row);
CalculationOutcome toValue(quorvane::CalculationRun run);
// The drive layout and tensioning data (report_data_mapping.cpp).
ReportData toReportData(const quorvane::PdfData& data);

}  // namespace quorvel
