/*
 * Reads the slack-off and take-up allowances of a section from a JSON object or a token row, with
 * one template behind both routes. It also provides a shared row without catalogue data, for use
 * where a reference to a row is needed.
 */
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
CentreDistanceAllowance readCentreDistanceAllowance(const Cells& json) {
  CentreDistanceAllowance row;
  row.section = CatalogueCells::text(json, "Section");
  row.upToPitchLength = CatalogueCells::text(json, "Up to pitch length [mm]");
  row.upToDatumLength = CatalogueCells::text(json, "Up to datum length [mm]");
  row.minSlackOff = CatalogueCells::text(json, "Minimum slack-off allowance [mm]");
  // The general slack-off and the three flange cases are separate columns; no case falls back to
  // another here.
  row.minSlackOffNoneFlanged =
      CatalogueCells::text(json, "Minimum slack-off allowance (all not flanged) [mm]");
  row.minSlackOffOneNotFlanged =
      CatalogueCells::text(json, "Minimum slack-off allowance (at least one not flanged) [mm]");
  row.minSlackOffAllFlanged =
      CatalogueCells::text(json, "Minimum slack-off allowance (all flanged) [mm]");
  row.minTakeUp = CatalogueCells::text(json, "Minimum take-up allowance [mm]");
  return row;
}

}  // namespace

CentreDistanceAllowance CentreDistanceAllowance::fromJson(const nlohmann::json& json) {
  return readCentreDistanceAllowance(json);
}

CentreDistanceAllowance CentreDistanceAllowance::fromCells(const CatalogueRow& row) {
  return readCentreDistanceAllowance(row);
}

// The static is built on the first call and lives until the program ends, so the returned
// reference does not dangle after the call; every call gives the same object.
const CentreDistanceAllowance& CentreDistanceAllowance::empty() {
  static const CentreDistanceAllowance none{};
  return none;
}

}  // namespace quorvane
