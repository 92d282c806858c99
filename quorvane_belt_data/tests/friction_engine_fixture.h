#pragma once

// Small in-memory V-belt and ribbed belt catalogues and a two-pulley drive for the friction
// engine tests.

#include <cmath>
#include <memory>
#include <string>

#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/ostrel.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "support/drive_fixtures.h"

namespace quorvane::friction_testing {

// Section "A" (classical, single belts), "B-KCB" (banded) and "PJ" (ribbed).
inline const char* kCatalogueJson = R"json({
  "BASICSECTIONDATA": [
    {"Section": "A", "Section width [mm]": "13", "Mass per unit belt length [kg/m]": "0.11",
     "Belt modulus factor [N]": "27"},
    {"Section": "B-KCB", "Section width [mm]": "17", "Mass per unit belt length [kg/m]": "0.22",
     "Belt modulus factor [N]": "36"},
    {"Section": "PJ", "Section width [mm]": "2.34", "Mass per unit rib length [kg/rib m]": "0.0096",
     "Belt modulus factor [N/rib]": "1.2"}
  ],
  "DATUMDIAMETERDIFFERENTIALS": [
    {"Section": "A", "Datum diameter differential [mm]": "0", "Effective diameter differential [mm]": "8.5"},
    {"Section": "B-KCB", "Datum diameter differential [mm]": "0", "Effective diameter differential [mm]": "10.5"},
    {"Section": "PJ", "Datum diameter differential [mm]": "0", "Effective diameter differential [mm]": "2.4"}
  ],
  "OUTSIDEDIAMETERDIFFERENTIALS": [
    {"Section": "A", "Outside diameter differential [mm]": "6.6"},
    {"Section": "PJ", "Outside diameter differential [mm]": "0"}
  ],
  "STANDARDPULLEYDIMENSIONS": [
    {"Section": "A", "Centre to centre of grooves [mm]": "15", "Edge of pulley to first groove centre [mm]": "10"},
    {"Section": "PJ", "Centre to centre of grooves [mm]": "2.34", "Edge of pulley to first groove centre [mm]": "1.8"}
  ],
  "CENTREDISTANCEALLOWANCES": [
    {"Section": "A", "Up to datum length [mm]": "1000", "Minimum slack-off allowance [mm]": "20", "Minimum take-up allowance [mm]": "25"},
    {"Section": "A", "Up to datum length [mm]": "5000", "Minimum slack-off allowance [mm]": "30", "Minimum take-up allowance [mm]": "40"},
    {"Section": "PJ", "Up to datum length [mm]": "5000", "Minimum slack-off allowance [mm]": "6", "Minimum take-up allowance [mm]": "12"}
  ],
  "POWERRATINGCONSTANTS": [
    {"Section": "A", "K1": "0.01659", "K2": "0.4355", "K3": "6.064e-09", "K4": "0.0008296", "K5": "1.25", "K6": "5"},
    {"Section": "PJ", "K1": "0.002039", "K2": "0.01427", "K3": "7.451e-10", "K4": "0.0001019", "K5": "1.25", "K6": "5"}
  ],
  "BASEBELTLENGTH": [
    {"Section": "A", "Base belt length [mm]": "1200"},
    {"Section": "PJ", "Base belt length [mm]": "1000"}
  ],
  "STANDARDSTOCKSIZES": [
    {"Section": "A", "Standard belt datum length [mm]": "795", "BName": ["A30"], "Industry Standard": ["A30"], "List Price (USD)": [9.5], "SAP": ["SA30"]},
    {"Section": "A", "Standard belt datum length [mm]": "1201.4", "BName": ["A46"], "Industry Standard": ["A46"], "List Price (USD)": [12], "SAP": ["SA46"]},
    {"Section": "B-KCB", "Standard belt datum length [mm]": "1569.7", "BName": ["B60"], "Industry Standard": ["2/B60", "3/B60", "4/B60"], "List Price (USD)": [30, 45, 60], "SAP": ["K2", "K3", "K4"]},
    {"Section": "B-KCB", "Standard belt datum length [mm]": "1569.7", "BName": ["B60"], "Industry Standard": ["5/B60"], "List Price (USD)": [80], "SAP": ["K5"]},
    {"Section": "PJ", "Standard belt effective length [mm]": "1905", "BName": ["750J"], "Industry Standard": ["750J4", "750J6", "750J"], "List Price (USD)": [4, 6, 1], "SAP": ["J4", "J6", "Jx"]}
  ],
  "RECOMMENDEDPULLEYDIAMETERS": [
    {"Section": "A", "Datum diameter [mm]": "80", "Number of grooves": ["1", "2", "3"],
     "Nominal taper-lock bush fit": ["FSB", "FSB", "1210"], "Dwidth [mm]": ["20", "35", "50"],
     "MinHoleMetric [mm]": ["10", "10", "10"], "MaxHoleMetric[mm]": ["30", "30", "30"],
     "PName": ["AK31", "2AK31", "3A-80"], "Weight[Kg]": ["1", "2", "3"],
     "List Price (USD)": [10, 12, 14], "SAP": ["P80a", "P80b", "P80c"]},
    {"Section": "A", "Datum diameter [mm]": "100", "Number of grooves": ["2", "3", "3", "4"],
     "Nominal taper-lock bush fit": ["1610", "1610", "MPB", "1610"], "Dwidth [mm]": ["35", "50", "50", "65"],
     "MinHoleMetric [mm]": ["14", "14", "14", "14"], "MaxHoleMetric[mm]": ["42", "42", "42", "42"],
     "PName": ["2A-100", "3A-100", "3A-100M", "4A-100"], "Weight[Kg]": ["2", "3", "3", "4"],
     "List Price (USD)": [20, 22, 21, 24], "SAP": ["P100a", "P100b", "P100c", "P100d"]},
    {"Section": "A", "Datum diameter [mm]": "125", "Number of grooves": ["2", "3", "3", "3"],
     "Nominal taper-lock bush fit": ["2012", "2012", "2012", "2012"], "Dwidth [mm]": ["35", "50", "50", "50"],
     "MinHoleMetric [mm]": ["14", "14", "14", "14"], "MaxHoleMetric[mm]": ["50", "50", "50", "50"],
     "PName": ["2A-125", "3A-125", "3A-125B", "3A-125C"], "Weight[Kg]": ["3", "4", "4", "4"],
     "List Price (USD)": [30, 33, 34, 40], "SAP": ["P125a", "P125b", "P125c", "P125d"]},
    {"Section": "A", "Datum diameter [mm]": "125.6", "Number of grooves": ["3"],
     "Nominal taper-lock bush fit": ["2012"], "Dwidth [mm]": ["50"],
     "MinHoleMetric [mm]": ["14"], "MaxHoleMetric[mm]": ["50"],
     "PName": ["3A-126"], "Weight[Kg]": ["4"], "List Price (USD)": [35], "SAP": ["P126"]},
    {"Section": "PJ", "Effective diameter [mm]": ["50"], "Number of grooves": ["4", "6", "6", "8"],
     "Nominal taper-lock bush fit": ["MPB", "MPB", "MPB", "MPB"], "Dwidth [mm]": ["10.6", "15.3", "15.3", "20"],
     "MinHoleMetric [mm]": ["8", "8", "8", "8"], "MaxHoleMetric[mm]": ["20", "20", "20", "20"],
     "Weight [Kg]": ["0.1", "0.2", "0.21", "0.3"], "PName": ["PJ4-50", "PJ6-50", "PJ6-50B", "PJ8-50"],
     "List Price (USD)": [5, 6, 7, 8], "SAP": ["R50a", "R50b", "R50c", "R50d"]},
    {"Section": "PJ", "Effective diameter [mm]": ["100"], "Number of grooves": ["4", "8"],
     "Nominal taper-lock bush fit": ["1108", "1108"], "Dwidth [mm]": ["10.6", "20"],
     "MinHoleMetric [mm]": ["10", "10"], "MaxHoleMetric[mm]": ["28", "28"],
     "Weight [Kg]": ["0.4", "0.6"], "SAP": ["R100a", "R100b"]}
  ],
  "SECTIONSELECTIONGRAPHS": [
    {"Section": "A", "Log design power [kW]": "-2", "Log speed of faster shaft [rpm]": "1"},
    {"Section": "A", "Log design power [kW]": "3", "Log speed of faster shaft [rpm]": "1"},
    {"Section": "A", "Log design power [kW]": "3", "Log speed of faster shaft [rpm]": "5"},
    {"Section": "A", "Log design power [kW]": "-2", "Log speed of faster shaft [rpm]": "5"}
  ],
  "MAXIMUMBELTSPEED": [
    {"Section Maximum belt speed [m/s]": "A", "Extra Column Name 1": "30"},
    {"Section Maximum belt speed [m/s]": "PJ", "Extra Column Name 1": "40"}
  ],
  "OVERALLBELTSPEED": [
    {"Section Overall belt speed [m/s]": "A", "Extra Column Name 1": "40"},
    {"Section Overall belt speed [m/s]": "PJ", "Extra Column Name 1": "50"}
  ]
})json";

inline std::shared_ptr<const VBeltData> fixtureCatalogue() {
  return std::make_shared<const VBeltData>(vBeltDataFromJson(kCatalogueJson));
}

inline std::shared_ptr<const ShaftData> fixtureShafts() {
  auto shafts = std::make_shared<ShaftData>();
  ShaftDiametersMetric metric;
  metric.extraColumnName1 = "25";
  ShaftDiametersMetric large;
  large.extraColumnName1 = "45";
  shafts->shaftDiametersMetric = {metric, large};
  return shafts;
}

using test_support::pointAt;

// A two-pulley drive with the driven pulley on the x axis at `centre`; wrap angles and spans are
// set as a geometry update would leave them for an open drive.
inline BeltDriveXY makeDrive(double d1, double d2, double centre, double speed = 1450,
                             double power = 4, double serviceFactor = 1.2) {
  auto pulley = [&](double d, double x) {
    return test_support::makePulley(
        {.diameter = d, .x = x, .serviceFactor = serviceFactor, .power = power, .speed = speed});
  };
  BeltDriveXY drive;
  drive.pulleys.push_back(pulley(d1, 0));
  drive.pulleys.push_back(pulley(d2, centre));
  drive.pulleys[1].speedRatio = d2 / d1;
  drive.pulleys[1].speed = speed * d1 / d2;
  const double beta = std::asin((d2 - d1) / 2 / centre) * 180 / 3.141592653589793;
  drive.pulleys[0].arc->angle = 180 - 2 * beta;
  drive.pulleys[1].arc->angle = 180 + 2 * beta;
  const double span = std::sqrt(centre * centre - (d2 - d1) * (d2 - d1) / 4);
  drive.pulleys[0].span->length = span;
  drive.pulleys[1].span->length = span;
  drive.belt.length = 1201.4;
  drive.belt.speed = speed * d1 / 19098.6;
  drive.belt.designPower = power * serviceFactor;
  drive.belt.isStandardLength = true;
  return drive;
}

// An engine reading the fixture catalogues.
template <class Engine>
struct FixtureEngine : Engine {
  FixtureEngine() {
    this->catalogueOverride = fixtureCatalogue();
    this->shaftCatalogueOverride = fixtureShafts();
  }
};

// A task as the candidate search leaves it for the drive.
inline ResultTask taskFor(BeltDriveXY& drive) {
  ResultTask task;
  task.driver = &drive.pulleys[0];
  task.driven = &drive.pulleys[1];
  task.power = drive.pulleys[1].power;
  return task;
}

struct Counters {
  int maxBeltSpeed, optimalBeltType, otherReasons, minCenterDistance, serviceFactor, driveRBushing,
      driveNBushing, bothBushings, totalRejected;
  static Counters now() {
    return {maxBeltSpeedCount,      optimalBeltTypeCount, otherReasonsCount,
            minCenterDistanceCount, serviceFactorCount,   driveRBushingCount,
            driveNBushingCount,     bothBushingsCount,    totalRejectedCount};
  }
  bool operator==(const Counters&) const = default;
};

}  // namespace quorvane::friction_testing
