#include "quorvel/belt_results/helper/belt_result_column.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr std::array<BeltResultColumnSpec, kBeltResultColumnCount> kColumns = {{
    {"beltType", "Belt\nType", false, false, ResultFilterKind::text, 120},
    {"beltPartNumber", "Belt\nPart\nNo.", false, false, ResultFilterKind::text, 92},
    {"driveRDiameter", "DriveR\nDiameter\nor Teeth\nNumber\n", true, true, ResultFilterKind::range,
     112},
    {"driveNDiameter", "DriveN\nDiameter\nor Teeth\nNumber\n", true, true, ResultFilterKind::range,
     112},
    {"bushing", "DriveR /\nDriveN\nBushing", false, false, ResultFilterKind::text, 104},
    {"annualEnergy", "Annual\nEnergy\n$ Used", false, true, ResultFilterKind::range, 92},
    {"centerDistance", "Center\nDistance\n", true, true, ResultFilterKind::range, 93},
    {"driveNSpeed", "DriveN\nSpeed\n[revs/min]", false, true, ResultFilterKind::range, 118},
    {"actualServiceFactor", "Actual\nService\nFactor", false, true, ResultFilterKind::range, 100},
    {"noiseLevel", "Noise\nLevel\n[dB(A)]", false, false, ResultFilterKind::text, 96},
    {"beltSpeed", "Belt\nSpeed\n[ft/min]", false, true, ResultFilterKind::range, 100},
    {"overallWidth", "Overall\nWidth\n", true, true, ResultFilterKind::range, 96},
    {"overallLength", "Overall\nLength\n", true, true, ResultFilterKind::range, 96},
    {"driveConsts", "Drive\nCosts\nIndex", false, false, ResultFilterKind::text, 96},
}};

constexpr std::array<const char*, 13> kPropertyNames = {
    "beltPartNumber", "driverDiameter", "drivenDiameter",      "bushing",    "annualEnergy",
    "centerDistance", "driveNSpeed",    "actualServiceFactor", "noiseLevel", "beltSpeed",
    "overallWidth",   "overallLength",  "driveConsts"};

}  // namespace

QString toString(BeltResultColumnProperty property) {
  return QStringLiteral("BeltResultColumnProperty.") +
         QString::fromLatin1(kPropertyNames.at(static_cast<std::size_t>(property)));
}

const BeltResultColumnSpec& columnSpec(BeltResultColumn column) {
  return kColumns.at(static_cast<std::size_t>(column));
}

QString columnHeader(BeltResultColumn column, LengthUnit dimensionUnit) {
  const auto& spec = columnSpec(column);
  QString text = QString::fromUtf8(spec.header);
  if (spec.hasUnitLine)
    text += QStringLiteral(" [") + QString::fromLatin1(resultText(dimensionUnit).data()) +
            QStringLiteral("]");
  return text;
}

BeltResultColumnProperty propertyOf(BeltResultColumn column) {
  return static_cast<BeltResultColumnProperty>(static_cast<int>(column) - 1);
}

std::vector<int> fitColumnWidths(const std::vector<int>& minimums, int available) {
  const auto count = static_cast<std::size_t>(kBeltResultColumnCount);
  std::vector<int> widths(count, 0);
  std::vector<bool> held(count, false);
  const auto minimumOf = [&](std::size_t c) { return c < minimums.size() ? minimums[c] : 0; };
  // Columns below their minimum are held at it; the rest share what is left. Each round holds at
  // least one more column or ends, so this runs at most once per column.
  for (std::size_t round = 0; round <= count; ++round) {
    int free = available;
    int weights = 0;
    for (std::size_t c = 0; c < count; ++c) {
      if (held[c]) {
        free -= minimumOf(c);
      } else {
        weights += kColumns[c].width;
      }
    }
    bool changed = false;
    for (std::size_t c = 0; c < count; ++c) {
      if (held[c]) {
        widths[c] = minimumOf(c);
        continue;
      }
      widths[c] = weights > 0 ? std::max(0, free) * kColumns[c].width / weights : 0;
      if (widths[c] < minimumOf(c)) {
        held[c] = true;
        changed = true;
      }
    }
    if (!changed) break;
  }
  int used = 0;
  for (std::size_t c = 0; c + 1 < count; ++c) used += widths[c];
  widths[count - 1] = std::max(available - used, minimumOf(count - 1));
  return widths;
}

}  // namespace quorvel
