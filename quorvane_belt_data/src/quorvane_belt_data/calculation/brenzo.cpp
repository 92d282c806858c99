#include "quorvane_belt_data/calculation/formula_line_engines.h"

#include <limits>
#include <optional>

#include "quorvane_belt_data/calculation/data/brenzo_data.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

struct BrenzoRating {
  double rating;          // corrected rating of the reference width, kW
  double referenceWidth;  // mm
};

// Corrected rating Pr; none for a type of another line.
std::optional<BrenzoRating> brenzoRating(const BeltDriveXY& drive, const SyncBeltData& data,
                                         const BeltDriveType& type) {
  if (!CatalogueLookup::contains(BrenzoData::belts, type)) return std::nullopt;
  const auto k = SectionFigures::of<SecondShapeMath::BrenzoConstants>(data, type, [&] {
    SecondShapeMath::BrenzoConstants read;
    if (const auto* row = SectionRows::first(data.powerRatingConstants, type.shortName)) {
      read.w = parseLenient(row->w);
      read.tw1 = parseLenient(row->tw1);
      read.a = firstCoefficient(row->a, type, "A");
      read.b = firstCoefficient(row->b, type, "B");
      read.c = firstCoefficient(row->c, type, "C");
      read.d = firstCoefficient(row->d, type, "D");
      read.e = firstCoefficient(row->e, type, "E");
      read.f = firstCoefficient(row->f, type, "F");
    }
    return read;
  });
  const SecondShapeRatingInputs in = secondShapeRatingInputs(drive, data, type, BrenzoData::belts);
  if (!in.teeth) return BrenzoRating{std::numeric_limits<double>::quiet_NaN(), k.tw1};
  const double base = SecondShapeMath::brenzoBaseRating(k, *in.teeth, in.n, in.d, drive.belt.speed);
  return BrenzoRating{in.teethCorrection * in.lengthCorrection * base, k.tw1};
}

}  // namespace

template <>
bool Brenzo::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type) {
  const auto r = brenzoRating(drive, beltData, type);
  if (!r || !(r->rating > 0)) return false;
  belt.theoreticalWidth =
      SecondShapeMath::referenceWidthForPower(r->referenceWidth, belt.designPower, r->rating);
  return true;
}

template <>
void Brenzo::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) {
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const auto r = brenzoRating(drive, *catalogue, type);
  if (!r) return;
  drive.belt.ratedPower =
      SecondShapeMath::powerForWidth(r->rating, drive.belt.width, r->referenceWidth);
}

template <>
void Brenzo::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  if (type == BeltDriveType::stNaBrenzo8XVP) {
    drive.belt.noise = SyncEngineMath::noiseFromBands(SecondShapeMath::kNoise8mm, drive.belt.speed,
                                                      drive.belt.width);
  } else if (type == BeltDriveType::stNaBrenzo14XVP) {
    drive.belt.noise = SyncEngineMath::noiseFromBands(SecondShapeMath::kNoise14mm, drive.belt.speed,
                                                      drive.belt.width);
  }
}
}  // namespace quorvane
