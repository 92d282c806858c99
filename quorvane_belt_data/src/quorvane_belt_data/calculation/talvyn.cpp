#include "quorvane_belt_data/calculation/formula_line_engines.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include "quorvane_belt_data/calculation/data/talvyn_data.h"

#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

// Lookups a rating repeats at every candidate, remembered for the run by their key.
struct TalvynTeethCorrection {};

using SyncEngineMath::kInf;
using SyncEngineMath::NoiseBand;
using SyncEngineMath::TalvynSection;

const std::vector<NoiseBand>* talvynNoiseBands(const BeltDriveType& type) {
  static const std::vector<NoiseBand> m5{{15, 7.32, 0.16666666666666666, 5.5},
                                         {kInf, 7.32, 0.3, 3.5}};
  static const std::vector<NoiseBand> m8{{30, 7.32, 0.5, 6},
                                         {50, 7.32, 0.25, 13.5},
                                         {kInf, 7.32, 0.14285714285714285, 18.857142857142858}};
  static const std::vector<NoiseBand> m14{{55, 10.69, 0.2, -11.5},
                                          {85, 10.69, 0.1, -6},
                                          {115, 10.69, 0.1, -6},
                                          {kInf, 10.69, 0.05454545454545454, -0.7727272727272725}};
  static const std::vector<NoiseBand> m20{{170, 10.69, 0.05454545454545454, 2.2272727272727275},
                                          {230, 10.69, 0.008333333333333333, 10.083333333333334},
                                          {290, 10.69, 0.008333333333333333, 10.083333333333334},
                                          {kInf, 10.69, 0.01, 9.6}};
  if (type == BeltDriveType::stNaTalvyn5M) return &m5;
  if (type == BeltDriveType::stNaTalvyn8M) return &m8;
  if (type == BeltDriveType::stNaTalvyn14M) return &m14;
  if (type == BeltDriveType::stNaTalvyn20M) return &m20;
  return nullptr;
}

std::optional<TalvynSection> talvynSection(const BeltDriveType& type) {
  if (type == BeltDriveType::stNaTalvyn5M) return TalvynSection::m5;
  if (type == BeltDriveType::stNaTalvyn8M) return TalvynSection::m8;
  if (type == BeltDriveType::stNaTalvyn14M) return TalvynSection::m14;
  if (type == BeltDriveType::stNaTalvyn20M) return TalvynSection::m20;
  return std::nullopt;
}

struct TalvynRating {
  TalvynSection section;
  double rating;
  double referenceWidth;
  double exponent;
};

// Corrected rating Pr of the section; none for a type of another line, not a number when the
// tooth count, the teeth in mesh or a 20M coefficient cannot be had.
std::optional<TalvynRating> talvynRating(const BeltDriveXY& drive, const SyncBeltData& data,
                                         const BeltDriveType& type) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double n = SyncEngineMath::maxOrNaN(driver.speed, driven.speed);
  const double d = SyncEngineMath::minOrNaN(driver.diameter, driven.diameter);
  // The section's figures, with the 20M coefficient sets read in advance (none for a set a
  // list is too short for).
  struct Figures {
    double bw = 0, toothLimit = 0, exponent = 0, p = 0;
    std::array<std::optional<SyncEngineMath::Talvyn20MCoefficients>, 2> sets{};
  };
  const auto section = talvynSection(type);
  const Figures figures = SectionFigures::of<Figures>(data, type, [&] {
    Figures read;
    const PowerRatingConstant* constants =
        SectionRows::first(data.powerRatingConstants, type.shortName);
    if (constants != nullptr) {
      read.bw = parseLenient(constants->bw);
      read.toothLimit = parseLenient(constants->numberOfTeeth);
      read.exponent = parseLenient(constants->exponent);
    }
    if (const auto* row = SectionRows::first(data.basicSectionData, type.shortName)) {
      read.p = parseLenient(row->pitch);
    }
    for (std::size_t set = 0; set < read.sets.size(); ++set) {
      SyncEngineMath::Talvyn20MCoefficients coefficients{};
      if (section == TalvynSection::m20 && constants != nullptr) {
        const TextList* lists[] = {&constants->a, &constants->b, &constants->c, &constants->d,
                                   &constants->e, &constants->f, &constants->g, &constants->h,
                                   &constants->x, &constants->j, &constants->k, &constants->l};
        bool complete = true;
        for (std::size_t i = 0; i < coefficients.size() && complete; ++i) {
          if (set >= lists[i]->size()) {
            complete = false;  // no coefficient: no rating
          } else {
            coefficients[i] = parseLenient((*lists[i])[set]);
          }
        }
        if (!complete) continue;
      }
      read.sets[set] = coefficients;
    }
    return read;
  });
  if (!section) return std::nullopt;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TalvynRating result{*section, nan, figures.bw, figures.exponent};
  const auto teeth = SyncEngineMath::toothCount(d, figures.p);
  if (!teeth) return result;
  const double t = static_cast<double>(*teeth);

  const std::size_t set = t <= figures.toothLimit ? 0 : 1;
  if (!figures.sets[set]) return result;
  const SyncEngineMath::Talvyn20MCoefficients& coefficients = *figures.sets[set];
  const double base =
      SyncEngineMath::talvynBaseRating(*section, t, n, drive.belt.speed, d, coefficients);
  const auto inMesh = SyncEngineMath::teethInMesh(
      *teeth, SyncEngineMath::minOrNaN(driver.arc->angle, driven.arc->angle));
  if (!inMesh) return result;
  const double tcf = SectionFigures::remembered<TalvynTeethCorrection>(data, type, *inMesh, [&] {
    return parseLenient(TalvynData::getTeethCorrectionFactor(*inMesh, data).teethCorrectionFactor);
  });
  // Read from the index's numbers at every ask: a search of a few rows, cheaper than a memo.
  const double lcf = TalvynData::beltLengthCorrection(data, type, drive.belt.length);
  result.rating = tcf * lcf * base;
  return result;
}

}  // namespace

template <>
bool Talvyn::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type) {
  const auto r = talvynRating(drive, beltData, type);
  if (!r || !(r->rating > 0)) return false;
  belt.theoreticalWidth = SyncEngineMath::talvynWidthForPower(
      r->section, belt.designPower, r->rating, r->referenceWidth, r->exponent);
  return true;
}

template <>
void Talvyn::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) {
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const auto r = talvynRating(drive, *catalogue, type);
  if (!r) return;
  drive.belt.ratedPower = SyncEngineMath::talvynPowerForWidth(
      r->section, r->rating, drive.belt.width, r->referenceWidth, r->exponent);
}

template <>
void Talvyn::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  if (const auto* bands = talvynNoiseBands(type)) {
    drive.belt.noise = SyncEngineMath::noiseFromBands(*bands, drive.belt.speed, drive.belt.width);
  }
}

}  // namespace quorvane
