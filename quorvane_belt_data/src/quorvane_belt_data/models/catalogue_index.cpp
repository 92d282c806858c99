#include "quorvane_belt_data/models/catalogue_index.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

void addSorted(std::vector<CatalogueIndex::Entry>& list, double value, std::size_t row) {
  if (!std::isnan(value)) list.push_back({value, row});
}

void sortEntries(std::vector<CatalogueIndex::Entry>& list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.value < b.value || (a.value == b.value && a.row < b.row);
  });
}

// Running maximum; a cell that is not a number (NaN) reaches nothing.
void addReach(std::vector<double>& reach, double value) {
  const double v = std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
  reach.push_back(reach.empty() ? v : std::max(reach.back(), v));
}

// In the order of CatalogueIndex::PulleyColumn.
constexpr TextList RecommendedPulleyDiameter::*kPulleyLists[CatalogueIndex::kPulleyColumns] = {
    &RecommendedPulleyDiameter::flangeDia,     &RecommendedPulleyDiameter::weightA,
    &RecommendedPulleyDiameter::weightB,       &RecommendedPulleyDiameter::minHoleMetric,
    &RecommendedPulleyDiameter::maxHoleMetric, &RecommendedPulleyDiameter::minHoleSAE,
    &RecommendedPulleyDiameter::maxHoleSAE,    &RecommendedPulleyDiameter::dWidth,
    &RecommendedPulleyDiameter::gFactor,       &RecommendedPulleyDiameter::costs};

}  // namespace

CatalogueIndex::AllowanceLimits CatalogueIndex::readLimits(const CentreDistanceAllowance& row) {
  return {parseLenient(row.minSlackOff), parseLenient(row.minSlackOffNoneFlanged),
          parseLenient(row.minSlackOffOneNotFlanged), parseLenient(row.minSlackOffAllFlanged),
          parseLenient(row.minTakeUp)};
}

CatalogueIndex::AllowanceLimits CatalogueIndex::limitsOf(
    const CentreDistanceAllowance& row, const std::vector<CentreDistanceAllowance>& table) const {
  const std::less_equal<const CentreDistanceAllowance*> notAfter;
  if (!table.empty() && notAfter(table.data(), &row) && notAfter(&row, &table.back())) {
    return allowanceLimits_[static_cast<std::size_t>(&row - table.data())];
  }
  return readLimits(row);
}

CatalogueIndex CatalogueIndex::build(const BaseBeltData& data) {
  CatalogueIndex index;
  index.indexStockRows(data);
  const std::vector<Section*> owners = index.indexRecommendedRows(data);
  index.readPulleyColumns(data, owners);
  index.readRecommendedFigures(data, owners);
  index.indexAllowances(data);
  index.readDifferentials(data);
  index.indexLengthCorrections(data);
  index.sortAndKeyByCode();
  return index;
}

void CatalogueIndex::indexStockRows(const BaseBeltData& data) {
  for (std::size_t i = 0; i < data.standardStockSizes.size(); ++i) {
    const StandardStockSize& row = data.standardStockSizes[i];
    if (!row.section) {
      widthStarts_.insert(widthStarts_.end(), kWidthColumns, widthStarts_.back());
      continue;
    }
    for (const TextList* widths : {&row.extraColumnName1, &row.beltWidthA, &row.beltWidthB}) {
      // Sized once per list: the widths are most of the cells read here.
      const std::size_t start = widthValues_.size();
      widthValues_.resize(start + widths->size());
      for (std::size_t w = 0; w < widths->size(); ++w) {
        widthValues_[start + w] = parseLenient(widths->view(w));
      }
      widthStarts_.push_back(static_cast<std::uint32_t>(widthValues_.size()));
    }
    Section& s = sections_[*row.section];
    s.stockRows.push_back(i);
  }
  // The sections' columns are sized once their rows are known: sections are many and short.
  for (auto& [name, s] : sections_) {
    const std::size_t rows = s.stockRows.size();
    for (auto* column : {&s.stockPitchLengths, &s.stockDatumLengths, &s.stockEffectiveLengths}) {
      column->reserve(rows);
    }
    for (auto* sorted : {&s.byPitchLength, &s.byDatumLength, &s.byEffectiveLength}) {
      sorted->reserve(rows);
    }
    for (const std::size_t i : s.stockRows) {
      const StandardStockSize& row = data.standardStockSizes[i];
      s.stockPitchLengths.push_back(parseLenient(row.pitchLength));
      s.stockDatumLengths.push_back(parseLenient(row.datumLength));
      s.stockEffectiveLengths.push_back(parseLenient(row.effectiveLength));
      addSorted(s.byPitchLength, s.stockPitchLengths.back(), i);
      addSorted(s.byDatumLength, s.stockDatumLengths.back(), i);
      addSorted(s.byEffectiveLength, s.stockEffectiveLengths.back(), i);
    }
  }
}

std::vector<CatalogueIndex::Section*> CatalogueIndex::indexRecommendedRows(
    const BaseBeltData& data) {
  // The section of each recommended row, found once.
  std::vector<Section*> owners(data.recommendedPulleyDiameters.size(), nullptr);
  for (std::size_t i = 0; i < data.recommendedPulleyDiameters.size(); ++i) {
    const RecommendedPulleyDiameter& row = data.recommendedPulleyDiameters[i];
    if (!row.section) continue;
    owners[i] = &sections_[*row.section];
    owners[i]->recommendedRows.push_back(i);
  }
  for (auto& [name, s] : sections_) {
    const std::size_t rows = s.recommendedRows.size();
    for (auto* column : {&s.recommendedPitchDiameters, &s.recommendedDatumDiameters,
                         &s.recommendedEffectiveDiameters}) {
      column->reserve(rows);
    }
    s.byDatumDiameter.reserve(rows);
    s.byFirstEffectiveDiameter.reserve(rows);
    s.recommendedGrooves.reserve(rows);
    s.recommendedWidths.reserve(rows);
    s.recommendedFlangeDiameters.reserve(rows);
  }
  return owners;
}

void CatalogueIndex::readPulleyColumns(const BaseBeltData& data,
                                       const std::vector<Section*>& owners) {
  pulleyRanges_.resize(data.recommendedPulleyDiameters.size() * kPulleyColumns);
  const RecommendedPulleyDiameter* previousRow = nullptr;
  std::size_t previousAt = 0;
  for (std::size_t i = 0; i < data.recommendedPulleyDiameters.size(); ++i) {
    const RecommendedPulleyDiameter& row = data.recommendedPulleyDiameters[i];
    if (!owners[i]) continue;  // never read; its lists stay empty
    // A text reads as the same number wherever it stands, so equal texts are read once.
    const std::size_t at = i * kPulleyColumns;
    for (std::size_t c = 0; c < kPulleyColumns; ++c) {
      const TextList& entries = row.*kPulleyLists[c];
      Range& range = pulleyRanges_[at + c];
      if (entries.empty()) continue;
      if (previousRow != nullptr && entries == previousRow->*kPulleyLists[c]) {
        range = pulleyRanges_[previousAt + c];
        continue;
      }
      constexpr auto kWeightA = static_cast<std::size_t>(PulleyColumn::weightA);
      if (c == static_cast<std::size_t>(PulleyColumn::weightB) && entries == row.weightA) {
        range = pulleyRanges_[at + kWeightA];
        continue;
      }
      range.begin = static_cast<std::uint32_t>(pulleyValues_.size());
      std::string_view text;
      double value = 0;
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string_view entry = entries.view(e);
        if (e == 0 || entry != text) {
          text = entry;
          value = parseLenient(entry);
        }
        pulleyValues_.push_back(value);
      }
      range.end = static_cast<std::uint32_t>(pulleyValues_.size());
    }
    previousRow = &row;
    previousAt = at;
  }
  pulleyValues_.shrink_to_fit();
}

void CatalogueIndex::readRecommendedFigures(const BaseBeltData& data,
                                            const std::vector<Section*>& owners) {
  for (std::size_t i = 0; i < data.recommendedPulleyDiameters.size(); ++i) {
    const RecommendedPulleyDiameter& row = data.recommendedPulleyDiameters[i];
    if (!owners[i]) continue;
    Section& s = *owners[i];
    s.recommendedPitchDiameters.push_back(parseLenient(row.pitchDiameter));
    s.recommendedDatumDiameters.push_back(parseLenient(row.datumDiameter));
    addSorted(s.byDatumDiameter, s.recommendedDatumDiameters.back(), i);
    std::vector<double>& grooves = s.recommendedGrooves.emplace_back(row.numberOfGrooves.size());
    for (std::size_t g = 0; g < grooves.size(); ++g) {
      grooves[g] = parseLenient(row.numberOfGrooves.view(g));
    }
    s.recommendedFlangeDiameters.push_back(parseLenient(row.flangeDiameter));
    std::optional<std::vector<double>>& widths =
        s.recommendedWidths.emplace_back(std::in_place, row.beltWidth.size());
    for (std::size_t w = 0; w < widths->size(); ++w) {
      const std::optional<double> width = tryParseDouble(row.beltWidth.view(w));
      if (!width) {
        widths.reset();
        break;
      }
      (*widths)[w] = *width;
    }
    if (!row.effectiveDiameter.empty()) {
      s.recommendedEffectiveDiameters.push_back(parseLenient(row.effectiveDiameter.front()));
      addSorted(s.byFirstEffectiveDiameter, s.recommendedEffectiveDiameters.back(), i);
    } else {
      s.recommendedEffectiveDiameters.push_back(0);
      if (s.firstWithoutEffectiveDiameter == kNone) s.firstWithoutEffectiveDiameter = i;
    }
  }
}

void CatalogueIndex::indexAllowances(const BaseBeltData& data) {
  allowanceLimits_.reserve(data.centreDistanceAllowances.size());
  for (std::size_t i = 0; i < data.centreDistanceAllowances.size(); ++i) {
    const CentreDistanceAllowance& row = data.centreDistanceAllowances[i];
    allowanceLimits_.push_back(readLimits(row));
    if (!row.section) continue;
    Section& s = sections_[*row.section];
    s.allowanceRows.push_back(i);
    s.upToDatumLengths.push_back(parseLenient(row.upToDatumLength));
    s.upToPitchLengths.push_back(parseLenient(row.upToPitchLength));
    addReach(s.upToDatumReach, s.upToDatumLengths.back());
    addReach(s.upToPitchReach, s.upToPitchLengths.back());
  }
}

void CatalogueIndex::readDifferentials(const BaseBeltData& data) {
  // Differentials are read from the first row of a section; a table without rows of a section
  // adds no section to the searched ones.
  if (data.datumDiameterDifferentials) {
    for (const DatumDiameterDifferential& row : *data.datumDiameterDifferentials) {
      if (row.section) {
        datumDifferentials_.try_emplace(*row.section, parseLenient(row.datumDiameterDifferential));
      }
    }
  }
  for (const OutsideDiameterDifferential& row : data.outsideDiameterDifferentials) {
    if (row.section) {
      outsideDifferentials_.try_emplace(*row.section,
                                        parseLenient(row.outsideDiameterDifferential));
    }
  }
}

void CatalogueIndex::indexLengthCorrections(const BaseBeltData& data) {
  if (!data.beltLengthCorrection) return;
  const std::vector<BeltLengthCorrection>& table = *data.beltLengthCorrection;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const BeltLengthCorrection& row = table[i];
    if (!row.section) continue;
    LengthCorrections& c = lengthCorrections_[*row.section];
    c.rows.push_back(i);
    c.upToPitchLengths.push_back(parseLenient(row.upToPitchLength));
    c.upToWholePitchLengths.push_back(
        row.upToPitchLength ? tryParseWhole(*row.upToPitchLength).value_or(0) : 0);
    c.factors.push_back(parseLenient(row.lengthCorrectionFactor));
  }
}

void CatalogueIndex::sortAndKeyByCode() {
  for (auto& [name, s] : sections_) {
    sortEntries(s.byPitchLength);
    sortEntries(s.byDatumLength);
    sortEntries(s.byEffectiveLength);
    sortEntries(s.byDatumDiameter);
    sortEntries(s.byFirstEffectiveDiameter);
  }
  // Map nodes keep their place when the index moves, so the sections may be pointed at.
  for (const BeltDriveType& type : BeltDriveType::values()) {
    if (type.code < 0) continue;
    const auto at = static_cast<std::size_t>(type.code);
    if (at >= byCode_.size()) byCode_.resize(at + 1);
    const auto differential = datumDifferentials_.find(type.shortName);
    byCode_[at] = ByCode{&type.shortName, section(type.shortName),
                         differential == datumDifferentials_.end() ? 0 : differential->second};
  }
}

double CatalogueIndex::datumDifferential(const BeltDriveType& type) const {
  const auto at = static_cast<std::size_t>(type.code);
  if (type.code >= 0 && at < byCode_.size()) {
    const ByCode& known = byCode_[at];
    if (known.name && *known.name == type.shortName) return known.datumDifferential;
  }
  const auto it = datumDifferentials_.find(type.shortName);
  return it == datumDifferentials_.end() ? 0 : it->second;
}

const CatalogueIndex& CatalogueIndexHolder::build(const BaseBeltData& data) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!index_) {
    index_ = std::make_unique<const CatalogueIndex>(CatalogueIndex::build(data));
    ready_.store(index_.get(), std::memory_order_release);
  }
  return *index_;
}

}  // namespace quorvane
