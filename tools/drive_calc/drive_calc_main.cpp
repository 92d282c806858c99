// Calculation driver for tests, examples and benchmarks: reads one JSON request on stdin,
// writes one JSON response on stdout.
//
// Request:
//   {"assets": DIR,          asset root (holds packages/quorvane_belt_data/assets/...)
//    "key": TEXT,            catalogue key
//    "mode": "new" | "existing",
//    -- "new": initBeltDrive(beltTypes), calculateDiameter, calculateResult
//    "beltTypes": ["stNaTalvyn8M", ...],
//    "inputs": {drivenShaftSize, driverShaftSize, shaftUnit (texts), motorStandard (bool),
//               centreDistance, drivenSpeed, driverSpeed, energyCost, hoursPerWeek,
//               takeUpTravel, drivenMaxDiameter, drivenMaxWidth, driverMaxDiameter,
//               driverMaxWidth, drivenSpeedPlusTolerance, installationTravel,
//               drivenSpeedMinusTolerance, power, syncServiceFactor, vBeltServiceFactor,
//               weeksPerYear (numbers)},
//    -- "existing": initBeltDrive([beltType], stSpecific), getBeltDriveData(drive),
//    --             setDriveRSpeed(driverSpeed), calculateExistingSolutionResults(strict, ...)
//    "beltType": "stNaClassicalB", "driverSpeed": NUMBER, "strict": BOOL,
//    "drive": {widthGroove, dimensionKey, dimensionValue (texts), clockwise,
//              drivenAdjustable, flanged (bools), drivenDiameter, driverDiameter, energyCost,
//              hoursPerWeek, power, syncServiceFactor, vBeltServiceFactor, weeksPerYear
//              (numbers)},
//    -- optional, either mode:
//    "report": {"row": N, "tensioning": BOOL, "layout": BOOL, "dimension": "mm" | "Inch"}}
//
// Response: {"rows": [every solution field by name; pairs as [item1, item2]],
//            "counters": {the nine rejection counters},
//            "warnings": [a text for each requested type the catalogues carry no belts of;
//                         for an existing drive without rows, the rule that rejected it],
//            "report": {the report data fields} or null (only when asked for)}
//
// Exit status 0 on success; 2 for a bad request (larger than 2 MiB, refused before it is parsed
// and read no further; a NUL byte anywhere in it; nested deeper than 64 levels of objects and
// lists, unknown or repeated belt type, a key given twice in one object, missing or mistyped field,
// a number out of its range (every number has a floor: models/input_ranges.h), a shaft size, width
// or groove count the catalogue does not offer, a belt length that cannot be fitted to the pulleys,
// wrong key, damaged catalogue, missing assets); 1 when the calculation itself fails. A belt length
// the catalogue does not offer is accepted: the drive is checked with it and its rows name the
// belt. Failures write one line {"error": "..."} to stderr (values echoed in it are cut at 80
// characters); success writes nothing there. Texts that hold numbers are read without the
// blanks around them.
#include <iostream>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/calculation/run_context.h"

int main() {
  quorvane::RunContext context;
  // One calculation per process: figures kept for a next run would only stay resident.
  context.keptFigures().setKeeping(false);
  return quorvane::drive_calc::run(std::cin, std::cout, std::cerr, context);
}
