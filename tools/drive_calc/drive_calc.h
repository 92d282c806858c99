#pragma once

// The calculation driver: one JSON request in, one JSON response out, through the same session
// operations the application uses. Request and response layout: see drive_calc_main.cpp.

#include <iosfwd>

namespace quorvane {
class RunContext;
}  // namespace quorvane

namespace quorvane::drive_calc {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kCalculationFailed = 1;
inline constexpr int kBadInput = 2;

// Where a run's catalogues come from.
enum class Catalogues {
  load,           // loaded from the request's assets with its key (every command-line run)
  alreadyLoaded,  // the caller loaded the request's catalogues beforehand (many runs, one process)
};

// Reads one request from `in`, writes the response to `out`; on failure writes one line
// {"error": "..."} to `err` and writes nothing to `out`. The calculation runs with `context`
// (the caller's: threads, accelerator, kept figures). Never throws.
int run(std::istream& in, std::ostream& out, std::ostream& err, RunContext& context,
        Catalogues catalogues = Catalogues::load);

}  // namespace quorvane::drive_calc
