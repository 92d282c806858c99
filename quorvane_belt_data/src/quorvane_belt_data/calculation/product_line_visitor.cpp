#include "quorvane_belt_data/calculation/product_line_visitor.h"

#include "quorvane_belt_data/provider/belt_data_provider.h"

namespace quorvane {

std::shared_ptr<const BaseBeltData> lineCatalogue(ProductLine line) {
  const BeltDataProvider& provider = BeltDataProvider::instance();
  switch (line) {
    case ProductLine::dravik:
      return provider.getDravikData();
    case ProductLine::ostrel:
      return provider.getOstrelData();
    case ProductLine::zentor:
      return provider.getZentorData();
    case ProductLine::talvyn:
      return provider.getTalvynData();
    case ProductLine::morvath:
      return provider.getMorvathData();
    case ProductLine::quessar:
      return provider.getQuessarData();
    case ProductLine::brenzo:
      return provider.getBrenzoData();
    case ProductLine::lumeth:
      return provider.getLumethData();
    case ProductLine::none:
      break;
  }
  return nullptr;
}

}  // namespace quorvane
