#include "models/common_belt_models/base_belt_length.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

BaseBeltLength BaseBeltLength::fromJson(const nlohmann::json& json) {
  BaseBeltLength row;
  row.section = CatalogueCells::text(json, "Section");
  row.baseBeltLength = CatalogueCells::text(json, "Base belt length [mm]");
  return row;
}

}  // namespace quorvane
