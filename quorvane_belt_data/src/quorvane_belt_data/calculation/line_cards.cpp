#include "quorvane_belt_data/calculation/line_cards.h"

#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

double FrictionLineCard::pitchDifferential(const VBeltData& data,
                                           const std::string& section) const {
  if (!data.datumDiameterDifferentials) return 0;
  const auto* row = SectionRows::first(*data.datumDiameterDifferentials, section);
  return row ? parseLenient((*row).*pitchDifferentialColumn) : 0;
}

double FrictionLineCard::stockLength(const StandardStockSize& row) const {
  return parseLenient(row.*stockLengthColumn);
}

double SynchronousLineCard::centreDistanceSlackOff(const CentreDistanceAllowance* row) const {
  if (!row) return 0;
  switch (slackOff) {
    case SlackOffColumn::allFlanged:
      return MorvathData::getMSOA(*row, 2);
    case SlackOffColumn::plain:
      break;
  }
  return parseLenient(row->minSlackOff);
}

namespace {

// The second-shape part numbers take the short name first; Quessar's carries no width.
std::string brenzoPartNumber(double length, const std::string& shortName, double width) {
  return SecondShapeMath::brenzoDesignation(shortName, length, width);
}

std::string quessarPartNumber(double length, const std::string& shortName, double /*width*/) {
  return SecondShapeMath::quessarDesignation(shortName, length);
}

constexpr SyncShapeSettings kFirstShape{};

// Pulley details with flange diameter, drawing and G-factor, the bushing check of strict runs,
// and existing standard pulleys that must match a recommended row.
constexpr SyncShapeSettings kSecondShape{.flangeFromRow = true,
                                         .usesFlanges = true,
                                         .selectionChart = true,
                                         .existingRowMustMatch = true,
                                         .checksBushings = true};

}  // namespace

namespace LineCards {

constinit const FrictionLineCard dravik{
    .line = ProductLine::dravik,
    .rowName = "",
    .bandHigh = 3.5,
    .pitchDifferentialColumn = &DatumDiameterDifferential::datumDiameterDifferential,
    .stockLengthColumn = &StandardStockSize::datumLength,
    .stockLengthsColumn = &CatalogueIndex::Section::stockDatumLengths,
};

constinit const FrictionLineCard ostrel{
    .line = ProductLine::ostrel,
    .rowName = ProductLines::displayName(ProductLine::ostrel),
    .bandHigh = 0.3,
    .pitchDifferentialColumn = &DatumDiameterDifferential::effectiveDiameterDifferential,
    .stockLengthColumn = &StandardStockSize::effectiveLength,
    .stockLengthsColumn = &CatalogueIndex::Section::stockEffectiveLengths,
};

constinit const SynchronousLineCard zentor{
    .line = ProductLine::zentor,
    .displayName = ProductLines::displayName(ProductLine::zentor),
    .speedUpMidStep = 0.1,
    .tensioning = {&BasicSectionDatum::extraColumnName1, 1.25, false},
    .shape = kFirstShape,
    .slackOff = SlackOffColumn::allFlanged,
    .designation = SyncEngineMath::zentorDesignation,
};

constinit const SynchronousLineCard talvyn{
    .line = ProductLine::talvyn,
    .displayName = ProductLines::displayName(ProductLine::talvyn),
    .speedUpMidStep = 0.1,
    .tensioning = {&BasicSectionDatum::beltModulusFactor, 1.4, true},
    .shape = kFirstShape,
    .slackOff = SlackOffColumn::allFlanged,
    .designation = SyncEngineMath::talvynDesignation,
};

constinit const SynchronousLineCard morvath{
    .line = ProductLine::morvath,
    .displayName = ProductLines::displayName(ProductLine::morvath),
    .speedUpMidStep = 0,
    .tensioning = {&BasicSectionDatum::beltModulusFactorPerMm, 1.4, false},
    .shape = kFirstShape,
    .slackOff = SlackOffColumn::allFlanged,
    .designation = SyncEngineMath::morvathDesignation,
};

// The second shape without flange data or selection chart, on the plain slack-off column.
constinit const SynchronousLineCard quessar{
    .line = ProductLine::quessar,
    .displayName = ProductLines::displayName(ProductLine::quessar),
    .speedUpMidStep = 0,
    .tensioning = {&BasicSectionDatum::beltModulusFactorPerMm, 1.4, true},
    .shape = {.flangeFromRow = false,
              .usesFlanges = false,
              .selectionChart = false,
              .existingRowMustMatch = true,
              .checksBushings = true},
    .slackOff = SlackOffColumn::plain,
    .designation = quessarPartNumber,
};

constinit const SynchronousLineCard brenzo{
    .line = ProductLine::brenzo,
    .displayName = ProductLines::displayName(ProductLine::brenzo),
    .speedUpMidStep = 0,
    .tensioning = {&BasicSectionDatum::beltModulusFactorPerMm, 1.4, true},
    .shape = kSecondShape,
    .slackOff = SlackOffColumn::allFlanged,
    .designation = brenzoPartNumber,
};

constinit const SynchronousLineCard lumeth{
    .line = ProductLine::lumeth,
    .displayName = ProductLines::displayName(ProductLine::lumeth),
    .speedUpMidStep = 0,
    .tensioning = {&BasicSectionDatum::beltModulusFactorPerMm, 1.25, true},
    .shape = kSecondShape,
    .slackOff = SlackOffColumn::allFlanged,
    .designation = brenzoPartNumber,
};

const FrictionLineCard* friction(ProductLine line) {
  switch (line) {
    case ProductLine::dravik:
      return &dravik;
    case ProductLine::ostrel:
      return &ostrel;
    default:
      return nullptr;
  }
}

const SynchronousLineCard* synchronous(ProductLine line) {
  switch (line) {
    case ProductLine::zentor:
      return &zentor;
    case ProductLine::talvyn:
      return &talvyn;
    case ProductLine::morvath:
      return &morvath;
    case ProductLine::quessar:
      return &quessar;
    case ProductLine::brenzo:
      return &brenzo;
    case ProductLine::lumeth:
      return &lumeth;
    default:
      return nullptr;
  }
}

}  // namespace LineCards

}  // namespace quorvane
