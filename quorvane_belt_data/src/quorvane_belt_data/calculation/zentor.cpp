#include "quorvane_belt_data/calculation/formula_line_engines.h"

#include <limits>
#include <optional>
#include "quorvane_belt_data/calculation/data/zentor_data.h"

#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

// A lookup the rating repeats at every candidate, remembered for the run by its key.
struct ZentorTeethCorrection {};

using SyncEngineMath::kInf;
using SyncEngineMath::NoiseBand;

const std::vector<NoiseBand>* zentorNoiseBands(const BeltDriveType& type) {
  static const std::vector<NoiseBand> xl{{kInf, 7.32, -4 / 25.4, 8.5}};
  static const std::vector<NoiseBand> l{{19.05, 7.32, 4 / 25.4, 13}, {kInf, 7.32, 22 / 25.4, -0.5}};
  static const std::vector<NoiseBand> h{{25.4, 7.32, 20 / 25.4, 1.9999999999999982},
                                        {38.1, 7.32, 7 / 25.4, 15},
                                        {50.8, 7.32, 3 / 25.4, 21},
                                        {kInf, 7.32, 6.5 / 25.4, 14.000000000000002}};
  static const std::vector<NoiseBand> xh{{76.2, 10.69, 1 / 25.4, 9.5},
                                         {kInf, 10.69, 0.5 / 25.4, 11}};
  static const std::vector<NoiseBand> xxh{{101.6, 10.69, 0.5 / 25.4, 13.5},
                                          {kInf, 10.69, 1 / 25.4, 11.5}};
  if (type == BeltDriveType::stNaZentorXL) return &xl;
  if (type == BeltDriveType::stNaZentorL) return &l;
  if (type == BeltDriveType::stNaZentorH) return &h;
  if (type == BeltDriveType::stNaZentorXH) return &xh;
  if (type == BeltDriveType::stNaZentorXXH) return &xxh;
  return nullptr;
}

struct ZentorRating {
  double rating;
  double referenceWidth;
};

// Corrected rating of a belt of the reference width; not a number when the tooth count or the
// teeth in mesh cannot be formed.
ZentorRating zentorRating(const BeltDriveXY& drive, const SyncBeltData& data,
                          const BeltDriveType& type) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double n = SyncEngineMath::maxOrNaN(driver.speed, driven.speed);
  const double d = SyncEngineMath::minOrNaN(driver.diameter, driven.diameter);
  struct Figures {
    double a = 0, b = 0, c = 0, bw = 0, p = 0;
  };
  const auto [a, b, c, bw, p] = SectionFigures::of<Figures>(data, type, [&] {
    Figures read;
    if (const auto* row = SectionRows::first(data.powerRatingConstants, type.shortName)) {
      read.a = parseLenient(row->a.at(0));
      read.b = parseLenient(row->b.at(0));
      read.c = parseLenient(row->c.at(0));
      read.bw = parseLenient(row->bw);
    }
    if (const auto* row = SectionRows::first(data.basicSectionData, type.shortName)) {
      read.p = parseLenient(row->pitch);
    }
    return read;
  });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto teeth = SyncEngineMath::toothCount(d, p);
  if (!teeth) return {nan, bw};
  const double base = SyncEngineMath::zentorBaseRating(a, b, c, d, n);
  const auto inMesh = SyncEngineMath::teethInMesh(
      *teeth, SyncEngineMath::minOrNaN(driver.arc->angle, driven.arc->angle));
  if (!inMesh) return {nan, bw};
  const double tcf = SectionFigures::remembered<ZentorTeethCorrection>(data, type, *inMesh, [&] {
    return parseLenient(ZentorData::getTeethCorrectionFactor(*inMesh, data).teethCorrectionFactor);
  });
  return {tcf * base, bw};
}

}  // namespace

template <>
bool Zentor::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type) {
  const ZentorRating r = zentorRating(drive, beltData, type);
  if (!(r.rating > 0)) return false;
  belt.theoreticalWidth =
      SyncEngineMath::zentorWidthForPower(belt.designPower, r.rating, r.referenceWidth);
  return true;
}

template <>
void Zentor::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) {
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const ZentorRating r = zentorRating(drive, *catalogue, type);
  drive.belt.ratedPower =
      SyncEngineMath::zentorPowerForWidth(r.rating, drive.belt.width, r.referenceWidth);
}

template <>
void Zentor::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  if (const auto* bands = zentorNoiseBands(type)) {
    drive.belt.noise = SyncEngineMath::noiseFromBands(*bands, drive.belt.speed, drive.belt.width);
  }
}

}  // namespace quorvane
