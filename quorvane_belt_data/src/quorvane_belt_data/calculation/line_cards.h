#pragma once

// One card per product line: the constants and switches in which the lines of one engine frame
// differ, gathered in one value instead of spread over hooks. A frame reads its line's card
// (`card()`); what a line computes with catalogue rows or formulas of its own stays in the line
// class. The cards are constant values, initialised before any code runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/catalogue_index.h"
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"
#include "quorvane_belt_data/models/product_line.h"

namespace quorvane {

class VBeltData;
struct BasicSectionDatum;
struct DatumDiameterDifferential;
struct StandardStockSize;

// The line's switches of the V-belt and ribbed belt engine frame (`FrictionEngine`).
struct FrictionLineCard {
  ProductLine line = ProductLine::none;
  // The belt-type name of every row; "" where the section's group names it
  // (`Dravik::getBeltTypeName`).
  std::string_view rowName;
  // Upper end of the service-factor band of strict runs (the lower end is -0.05).
  double bandHigh = 0;
  // The column of the section's diameter differential row that turns standard diameters into
  // pitch diameters (datum or effective).
  std::optional<std::string> DatumDiameterDifferential::*pitchDifferentialColumn = nullptr;
  // The length column of a stock row (datum or effective length).
  std::string StandardStockSize::*stockLengthColumn = nullptr;
  // The same column of the section's stock rows in file order, read at load.
  std::vector<double> CatalogueIndex::Section::*stockLengthsColumn = nullptr;

  // The section's pitch differential; 0 without a differential table or row.
  double pitchDifferential(const VBeltData& data, const std::string& section) const;
  double stockLength(const StandardStockSize& row) const;
  // stockLength of every stock row of the section, in file order.
  const std::vector<double>& stockLengths(const CatalogueIndex::Section& section) const {
    return section.*stockLengthsColumn;
  }
};

// The line constants of the synchronous tensioning step.
struct SyncTensioningSettings {
  // The belt modulus column of the section's basic data row.
  std::optional<std::string> BasicSectionDatum::*modulusColumn = nullptr;
  double newBeltFactor = 1.4;
  // The effective pull carries the rated power with weight 0 (a non-finite rating spoils it).
  bool ratedPowerInPull = false;
};

// Switches of the synchronous search and result row; the defaults are the first shape's.
struct SyncShapeSettings {
  // A standard pulley takes its row's flange diameter, any other pulley none (not a number).
  bool flangeFromRow = false;
  // The search sets and tests the flange flags, flanged pulleys count with their flange
  // diameter, and rows carry the flange line and move `flangedAtStart` on in new designs.
  bool usesFlanges = true;
  // Strict runs test the section's selection chart.
  bool selectionChart = true;
  // An existing drive's standard pulley that matches no recommended row gives no candidate.
  bool existingRowMustMatch = false;
  // Strict runs test each catalogue pulley's bushing torque (G-factor x speed against power).
  bool checksBushings = false;
};

// Which slack-off column of the centre-distance allowance bounds the minimum centre distance of
// the length choice.
enum class SlackOffColumn {
  allFlanged,  // the all-flanged column, whatever the flanges
  plain        // the plain column
};

// The line's switches of the synchronous engine frame (`SynchronousEngine`).
struct SynchronousLineCard {
  ProductLine line = ProductLine::none;
  // The belt-type name of the rows, also naming the catalogue in its errors.
  std::string_view displayName;
  // Middle step of the service-factor speed-up by speed ratio; 0: no speed-up for ratios from
  // 0.571428571 to below 0.8.
  double speedUpMidStep = 0;
  SyncTensioningSettings tensioning;
  SyncShapeSettings shape;
  SlackOffColumn slackOff = SlackOffColumn::allFlanged;
  // The belt's part number from its length, short name and width.
  std::string (*designation)(double length, const std::string& shortName, double width) = nullptr;

  double centreDistanceSlackOff(const CentreDistanceAllowance* row) const;
  // The flange case (as `MorvathData::getMSOA` takes it) of that column.
  int slackOffFlangeCase() const { return slackOff == SlackOffColumn::allFlanged ? 2 : -1; }
};

namespace LineCards {

extern const FrictionLineCard dravik;
extern const FrictionLineCard ostrel;
extern const SynchronousLineCard zentor;
extern const SynchronousLineCard talvyn;
extern const SynchronousLineCard morvath;
extern const SynchronousLineCard quessar;
extern const SynchronousLineCard brenzo;
extern const SynchronousLineCard lumeth;

// The card of a line of the frame; null for a line of the other frame and for none.
const FrictionLineCard* friction(ProductLine line);
const SynchronousLineCard* synchronous(ProductLine line);

}  // namespace LineCards

}  // namespace quorvane
