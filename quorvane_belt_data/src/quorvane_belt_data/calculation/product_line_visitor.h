#pragma once

// One visitor over the product lines: it hands the caller a value of the line's catalogue
// accessor class, so a per-line question is written once as a generic lambda
//
//   visitProductLine(type, false, [&](auto line) {
//     return decltype(line)::isStandardLength(type, catalogue, length);
//   });

#include <memory>
#include <type_traits>

#include "quorvane_belt_data/calculation/data/brenzo_data.h"
#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/lumeth_data.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/data/quessar_data.h"
#include "quorvane_belt_data/calculation/data/talvyn_data.h"
#include "quorvane_belt_data/calculation/data/zentor_data.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/product_line.h"

namespace quorvane {

namespace ProductLines {
// The accessor classes of the six synchronous lines (not DravikData or OstrelData).
template <typename Accessor>
inline constexpr bool isSynchronousAccessor =
    !std::is_same_v<Accessor, DravikData> && !std::is_same_v<Accessor, OstrelData>;
}  // namespace ProductLines

// Calls f with the accessor of the type's line (DravikData, OstrelData, ZentorData, ...), or
// returns `otherwise` for a type of no line.
template <typename R, typename F>
R visitProductLine(const BeltDriveType& type, R otherwise, F&& f) {
  switch (ProductLines::of(type)) {
    case ProductLine::dravik:
      return f(DravikData{});
    case ProductLine::ostrel:
      return f(OstrelData{});
    case ProductLine::zentor:
      return f(ZentorData{});
    case ProductLine::talvyn:
      return f(TalvynData{});
    case ProductLine::morvath:
      return f(MorvathData{});
    case ProductLine::quessar:
      return f(QuessarData{});
    case ProductLine::brenzo:
      return f(BrenzoData{});
    case ProductLine::lumeth:
      return f(LumethData{});
    case ProductLine::none:
      break;
  }
  return otherwise;
}

// The same over the six synchronous lines only; `otherwise` for every other type.
template <typename R, typename F>
R visitSynchronousLine(const BeltDriveType& type, R otherwise, F&& f) {
  if (!ProductLines::isSynchronousLine(type)) return otherwise;
  return visitProductLine(type, otherwise, [&](auto line) -> R {
    if constexpr (ProductLines::isSynchronousAccessor<decltype(line)>) {
      return f(line);
    } else {
      return otherwise;
    }
  });
}

// The loaded catalogue of a line; null for ProductLine::none.
std::shared_ptr<const BaseBeltData> lineCatalogue(ProductLine line);

}  // namespace quorvane
