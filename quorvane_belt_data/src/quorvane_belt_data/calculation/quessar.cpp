#include "quorvane_belt_data/calculation/quessar.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/quessar_data.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/finished_stock_bores.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

struct QuessarRating {
  double rating;          // corrected rating of the reference width, kW
  double referenceWidth;  // mm
};

// Corrected rating Pr; none for a type of another line.
std::optional<QuessarRating> quessarRating(const BeltDriveXY& drive, const SyncBeltData& data,
                                           const BeltDriveType& type) {
  if (!CatalogueLookup::contains(QuessarData::belts, type)) return std::nullopt;
  const auto k = SectionFigures::of<SecondShapeMath::QuessarConstants>(data, type, [&] {
    SecondShapeMath::QuessarConstants read;
    if (const auto* row = SectionRows::first(data.powerRatingConstants, type.shortName)) {
      read.w = parseLenient(row->w);
      read.bw = parseLenient(row->bw);
      read.mt = parseLenient(row->mt);
      read.a = firstCoefficient(row->a, type, "A");
      read.b = firstCoefficient(row->b, type, "B");
      read.c = firstCoefficient(row->c, type, "C");
      read.d = firstCoefficient(row->d, type, "D");
      read.e = firstCoefficient(row->e, type, "E");
    }
    return read;
  });
  const SecondShapeRatingInputs in = secondShapeRatingInputs(drive, data, type, QuessarData::belts);
  if (!in.teeth) return QuessarRating{std::numeric_limits<double>::quiet_NaN(), k.bw};
  const double base = SecondShapeMath::quessarBaseRating(k, *in.teeth, in.n, drive.belt.speed);
  return QuessarRating{in.teethCorrection * in.lengthCorrection * base, k.bw};
}

}  // namespace

bool Quessar::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                     const BeltDriveType& type) {
  const auto r = quessarRating(drive, beltData, type);
  if (!r || !(r->rating > 0)) return false;
  belt.theoreticalWidth =
      SecondShapeMath::quessarWidthForPower(belt.designPower, r->referenceWidth, r->rating);
  return true;
}

void Quessar::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) {
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const auto r = quessarRating(drive, *catalogue, type);
  if (!r) return;
  drive.belt.ratedPower =
      SecondShapeMath::powerForWidth(r->rating, drive.belt.width, r->referenceWidth);
}

void Quessar::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) {
  if (type == BeltDriveType::stNaQuessar8M) {
    drive.belt.noise = SecondShapeMath::quessarNoise(SecondShapeMath::QuessarSection::m8,
                                                     drive.belt.speed, drive.belt.width);
  } else if (type == BeltDriveType::stNaQuessar14M) {
    drive.belt.noise = SecondShapeMath::quessarNoise(SecondShapeMath::QuessarSection::m14,
                                                     drive.belt.speed, drive.belt.width);
  }
}
void Quessar::_processDrive(PulleyXY& pulley, const SyncBeltData& beltData, BeltDriveXY& drive,
                            int column, int row, const BeltDriveType& type) {
  using Column = EngineSupport::PulleyNumbers::Column;
  const RecommendedPulleyDiameter& r = recommendedRow(beltData, type, row);
  const EngineSupport::PulleyNumbers numbers(beltData, r);
  pulley.fit = listText(r.nominalTaperLockBushFit, column, type, "Nominal taper-lock bush fit");
  pulley.weight = listNumber(numbers[Column::weightB], column, type, "Weight [Kg]");
  if (pulley.shaftType == TShaftType::stMetric) {
    pulley.minHole = listNumber(numbers[Column::minHoleMetric], column, type, "MinHoleMetric [mm]");
    pulley.maxHole = listNumber(numbers[Column::maxHoleMetric], column, type, "MaxHoleMetric[mm]");
  } else {
    pulley.minHole = listNumber(numbers[Column::minHoleSAE], column, type, "MinHoleSAE [mm]");
    pulley.maxHole = listNumber(numbers[Column::maxHoleSAE], column, type, "MaxHoleSAE[mm]");
  }
  pulley.dWidth = listNumber(numbers[Column::dWidth], column, type, "Dwidth [mm]");
  pulley.pCosts = listNumber(numbers[Column::costs], column, type, "Costs [$]");
  pulley.sap = sapEntry(r, column, type);
  drive.belt.cost = getCosts(type, beltData, drive.belt.length, drive.belt.width);
  pulley.pulleyDrawing = listText(r.pdfDrawings, column, type, "PDF-Drawings");
  pulley.gFactor = listNumber(numbers[Column::gFactor], column, type, "G-Factor");
}

void Quessar::validateShaftSize(BeltDriveXY& drive, int pulleyIndex, int row, int entry,
                                const std::string& shortName,
                                const std::function<void()>& onOutOfRange) {
  const PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(pulleyIndex));
  const std::shared_ptr<const ShaftData> shafts = shaftData();
  const std::optional<double> bore = ShaftCheck::bore(pulley, *shafts);
  if (!bore) return;
  if (*bore < pulley.minHole || *bore > pulley.maxHole) {
    onOutOfRange();
    return;
  }
  if (pulley.fit != "FSB") return;
  // The width stays a real number so that 52.5 mm reaches its stock bores.
  double width = 0;
  std::int64_t teeth = 0;
  const std::shared_ptr<const SyncBeltData> catalogue = lineData();
  const auto rows = SectionRows::recommended(*catalogue, shortName);
  if (row >= 0 && row < static_cast<int>(rows.size())) {
    const RecommendedPulleyDiameter& r = *rows[static_cast<std::size_t>(row)];
    if (entry >= 0 && entry < static_cast<int>(r.beltWidth.size())) {
      width = parseLenient(r.beltWidth[static_cast<std::size_t>(entry)]);
    }
    teeth = tryParseWhole(r.numberOfTeeth.value_or("0")).value_or(0);
  }
  const bool stock = teeth > 0 && teeth <= std::numeric_limits<int>::max() &&
                     BeltDriveUtils::isFinishedStockBore(width, static_cast<int>(teeth), *bore);
  if (!stock) onOutOfRange();
}

void Quessar::checkShaft(BeltDriveXY& drive, int pulleyIndex, int row, int column,
                         const BeltDriveType& type, const std::function<void()>& onOutOfRange) {
  validateShaftSize(drive, pulleyIndex, row, column, type.shortName, onOutOfRange);
}

bool Quessar::excludedEntry(const PulleyXY& pulley, bool manualPass) const {
  if (pulley.shaftType != TShaftType::stMetric || pulley.fit != "FSB") return false;
  if (manualPass) return pulley.shaftSize != "-1";
  return MathUtils::convertFractionToDouble(pulley.shaftSize) != -1;
}

bool Quessar::offersRow(const BeltDriveType& type, const SyncBeltData& beltData,
                        const Belt& belt) const {
  return QuessarData::isStandardWidth(type, beltData, type.shortName, belt.length, belt.width);
}

std::string Quessar::lineWarning(const BeltDriveType& type, const Belt& belt) const {
  return QuessarData::getShortName(type, belt.width) == "S" ? "Silver!" : "";
}

}  // namespace quorvane
