#pragma once

namespace quorvane {

// Chooses which report data to build for a solution row.
class PdfDataManager {};

}  // namespace quorvane
