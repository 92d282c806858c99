#include "quorvane_belt_data/calculation/formula_line_engines.h"

#include <cmath>
#include <limits>
#include <optional>
#include "quorvane_belt_data/calculation/data/morvath_data.h"

#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

// Lookups a rating repeats at every candidate, remembered for the run by their key.
struct MorvathTeethCorrection {};
struct MorvathLengthCorrection {};

using SyncEngineMath::kInf;
using SyncEngineMath::NoiseBand;

const std::vector<NoiseBand>* morvathNoiseBands(const BeltDriveType& type) {
  static const std::vector<NoiseBand> m8{{20, 7.32, 0.375, 11.5}, {30, 7.32, 0.5, 9},
                                         {35, 7.32, 0.6, 6},      {50, 7.32, 2.0 / 15, 67.0 / 3},
                                         {60, 7.32, 0.1, 24},     {kInf, 7.32, 0.16, 20.4}};
  static const std::vector<NoiseBand> m14{
      {40, 10.69, 0.325, -13.5}, {42, 10.69, 0.25, -10.5},   {55, 10.69, 5.0 / 26, -105.0 / 13},
      {65, 10.69, 0.05, -0.25},  {85, 10.69, 0.125, -5.125}, {120, 10.69, 0.1, -3},
      {kInf, 10.69, 0.05, 3}};
  if (type == BeltDriveType::stNaMorvath8M) return &m8;
  if (type == BeltDriveType::stNaMorvath14M) return &m14;
  return nullptr;
}

bool isMorvathType(const BeltDriveType& type) {
  return type == BeltDriveType::stNaMorvath8M || type == BeltDriveType::stNaMorvath14M;
}

struct MorvathRating {
  double rating;
  SyncEngineMath::MorvathConstants constants;
};

MorvathRating morvathRating(const BeltDriveXY& drive, const SyncBeltData& data,
                            const BeltDriveType& type) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double n = SyncEngineMath::maxOrNaN(driver.speed, driven.speed);
  const double d = SyncEngineMath::minOrNaN(driver.diameter, driven.diameter);
  const double v = drive.belt.speed;
  struct Figures {
    SyncEngineMath::MorvathConstants k;
    double p = 0;
  };
  const auto [k, p] = SectionFigures::of<Figures>(data, type, [&] {
    Figures read;
    if (const auto* row = SectionRows::first(data.powerRatingConstants, type.shortName)) {
      read.k.w = parseLenient(row->w);
      read.k.a = parseLenient(row->a.at(0));
      read.k.b = parseLenient(row->b.at(0));
      read.k.c = parseLenient(row->c.at(0));
      read.k.d = parseLenient(row->d.at(0));
      read.k.e = parseLenient(row->e.at(0));
      read.k.f = parseLenient(row->f.at(0));
      read.k.k = parseLenient(row->k.at(0));
      read.k.n = parseLenient(row->n);
    }
    if (const auto* row = SectionRows::first(data.basicSectionData, type.shortName)) {
      read.p = parseLenient(row->pitch);
    }
    return read;
  });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto teeth = SyncEngineMath::toothCount(d, p);
  if (!teeth) return {nan, k};
  const double base = SyncEngineMath::morvathBaseRating(k, static_cast<double>(*teeth), n, v);
  const auto inMesh = SyncEngineMath::teethInMesh(
      *teeth, SyncEngineMath::minOrNaN(driver.arc->angle, driven.arc->angle));
  if (!inMesh) return {nan, k};
  const double tcf = SectionFigures::remembered<MorvathTeethCorrection>(data, type, *inMesh, [&] {
    return parseLenient(MorvathData::getTeethCorrectionFactor(*inMesh, data).teethCorrectionFactor);
  });
  const double length = drive.belt.length;
  auto lengthCorrection = [&] {
    return parseLenient(
        MorvathData::getBeltLengthCorrectionFactor(data, type, length).lengthCorrectionFactor);
  };
  const double lcf = std::isfinite(length) ? SectionFigures::remembered<MorvathLengthCorrection>(
                                                 data, type, length, lengthCorrection)
                                           : lengthCorrection();
  return {tcf * lcf * base, k};
}

}  // namespace

template <>
bool Morvath::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                     const BeltDriveType& type) {
  if (!isMorvathType(type)) return false;
  const MorvathRating r = morvathRating(drive, beltData, type);
  if (!(r.rating > 0)) return false;
  belt.theoreticalWidth =
      SyncEngineMath::morvathWidthForPower(belt.designPower, r.rating, r.constants);
  return true;
}

template <>
void Morvath::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) {
  if (!isMorvathType(type)) return;
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const MorvathRating r = morvathRating(drive, *catalogue, type);
  drive.belt.ratedPower =
      SyncEngineMath::morvathPowerForWidth(r.rating, drive.belt.width, r.constants);
}

template <>
void Morvath::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  if (const auto* bands = morvathNoiseBands(type)) {
    drive.belt.noise = SyncEngineMath::noiseFromBands(*bands, drive.belt.speed, drive.belt.width);
  }
}

}  // namespace quorvane
