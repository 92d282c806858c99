#pragma once

#include <memory>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/pdf_data_manager.h"
#include "quorvane_belt_data/provider/service_factor_provider.h"
#include "quorvane_belt_data/service_factor_data_manager.h"

namespace quorvane {

// Entry object of the belt data package, built once at start-up and kept for the life of the
// process.
class QuorvaneBeltData {
 public:
  // A fresh session (no selection, speeds 0, default drive with two 200 mm pulleys) and the
  // service-factor table, loaded at once through the package's asset reader. A failed table
  // load does not fail the facade: it prints "Loading Service Factor Failed: " and the cause
  // to the diagnostics sink and leaves the table empty.
  static std::unique_ptr<QuorvaneBeltData> create();

  QuorvaneBeltData(BeltDataManager beltDataManger,
                   ServiceFactorDataManager serviceFactorDataManager,
                   PdfDataManager pdfDataManager);

  BeltDataManager beltDataManger;  // the documented field name, misspelt as peers know it
  ServiceFactorDataManager serviceFactorDataManager;
  PdfDataManager pdfDataManager;
};

}  // namespace quorvane
