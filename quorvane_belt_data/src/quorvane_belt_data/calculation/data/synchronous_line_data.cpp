#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::SynchronousLookup {

namespace {

using CatalogueLookup::contains;
using CatalogueLookup::rowsOf;
using CatalogueLookup::within;

constexpr double kPi = 3.141592653589793;

// Names getSPDim's lookup among a run's remembered numbers.
struct FaceWidthLookup {};

struct StockMatch {
  const StandardStockSize* row;
  std::size_t position;
};

// First stock row of the section within 0.1 mm of the length that lists a width within 0.05 mm;
// rows of that length without the width are passed over.
std::optional<StockMatch> findStockBelt(StockWidthColumn column, const BeltDriveType& type,
                                        const BaseBeltData& catalogue, double length,
                                        double width) {
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return std::nullopt;
  std::optional<StockMatch> found;
  std::size_t foundRow = 0;
  CatalogueIndex::forEachWithin(
      section->byPitchLength, length, 0.1, [&](const CatalogueIndex::Entry& entry) {
        if (found && foundRow < entry.row) return;
        const std::span<const double> widths =
            catalogue.index().stockWidths(entry.row, static_cast<int>(column));
        for (std::size_t j = 0; j < widths.size(); ++j) {
          if (within(widths[j], width, 0.05)) {
            found = StockMatch{&catalogue.standardStockSizes[entry.row], j};
            foundRow = entry.row;
            return;
          }
        }
      });
  return found;
}

// Read once per run of the section: every row turns its two diameters into teeth.
double sectionPitch(const BeltDriveType& type, const BaseBeltData& catalogue) {
  struct Pitch {
    double value;
  };
  const auto read = [&] {
    const auto& row = CatalogueLookup::requireFirstOfSection(catalogue.basicSectionData, type,
                                                             "basic section data");
    return Pitch{parseLenient(row.pitch)};
  };
  return SectionFigures::of<Pitch>(catalogue, type, read).value;
}

// Diameter to whole teeth for the section's pitch.
int teethAtPitch(double pitch, double diameter) {
  const double teeth = diameter * kPi / pitch;
  const std::int64_t rounded = roundToInt(teeth);  // throws for a missing or zero pitch
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
    throw NonFiniteValueError("tooth count " + formatDouble(teeth) + " is out of range");
  }
  return static_cast<int>(rounded);
}

// Unchecked diameter-to-teeth conversion for a type already known to be of the line.
int toTeeth(const BeltDriveType& type, const BaseBeltData& catalogue, double diameter) {
  return teethAtPitch(sectionPitch(type, catalogue), diameter);
}

}  // namespace

const std::vector<CatalogueIndex::Entry>* standardLengths(const std::vector<BeltDriveType>& belts,
                                                          const BeltDriveType& type,
                                                          const BaseBeltData& catalogue) {
  if (!contains(belts, type)) return nullptr;
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  return section ? &section->byPitchLength : nullptr;
}

bool isStandardLength(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                      const BaseBeltData& catalogue, double length) {
  const std::vector<CatalogueIndex::Entry>* lengths = standardLengths(belts, type, catalogue);
  return lengths && CatalogueIndex::anyWithin(*lengths, length, 0.1);
}

bool isStandardDiameter(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                        const BaseBeltData& catalogue, int teeth) {
  if (!contains(belts, type)) return false;
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section || section->recommendedPitchDiameters.empty()) return false;
  const double pitch = sectionPitch(type, catalogue);
  for (const double diameter : section->recommendedPitchDiameters) {
    if (teethAtPitch(pitch, diameter) == teeth) return true;
  }
  return false;
}

double standardDiameter(const RecommendedPulleyDiameter& row) {
  return parseLenient(row.pitchDiameter);
}

double getCosts(const std::vector<BeltDriveType>& belts, StockWidthColumn column,
                const BeltDriveType& type, const BaseBeltData& catalogue, double length,
                double width) {
  if (!contains(belts, type)) return 0;
  const auto match = findStockBelt(column, type, catalogue, length, width);
  if (!match) return 0;
  return CatalogueLookup::parallelEntry(match->row->listPrice, match->position, "List Price (USD)");
}

std::string getBeltSAPNumber(const std::vector<BeltDriveType>& belts, StockWidthColumn column,
                             const BeltDriveType& type, const BaseBeltData& catalogue,
                             double length, double width) {
  if (!contains(belts, type)) return "-";
  const auto match = findStockBelt(column, type, catalogue, length, width);
  if (!match) return "-";
  return CatalogueLookup::parallelEntry(match->row->sap, match->position, "SAP");
}

int diameterToNt(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                 const BaseBeltData& catalogue, double diameter) {
  if (!contains(belts, type)) return -1;
  return toTeeth(type, catalogue, diameter);
}

double ntToDiameter(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                    const BaseBeltData& catalogue, double teeth) {
  if (!contains(belts, type)) return -1;
  return teeth * sectionPitch(type, catalogue) / kPi;
}

double getSPDim(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                const BaseBeltData& catalogue, double width) {
  if (!contains(belts, type)) return 0;
  // Every row of a run asks again for the few widths of its section: the text search below is
  // done once per width (by its exact bits) in a run.
  return SectionFigures::remembered<FaceWidthLookup>(
      catalogue, type, std::bit_cast<std::uint64_t>(width), [&] {
        const auto& row = CatalogueLookup::requireFirstOfSection(catalogue.standardPulleyDimensions,
                                                                 type, "standard pulley dimension");
        // The width columns hold the catalogue's own number texts ("20.0", "12.5").
        const std::string text = formatDouble(width);
        for (std::size_t j = 0; j < row.beltWidth.size(); ++j) {
          if (row.beltWidth[j] == text) {
            return parseLenient(CatalogueLookup::parallelEntry(row.sprocketFaceWidth, j,
                                                               "Sprocket face width [mm]"));
          }
        }
        return width;
      });
}

namespace {

// The section's length corrections and the position among them of the row for `length`: the
// first row reaching it, else the section's first row.
std::pair<const CatalogueIndex::LengthCorrections*, std::size_t> lengthCorrectionAt(
    const std::vector<BeltDriveType>& belts, UpToLengthReading reading,
    const BaseBeltData& catalogue, const BeltDriveType& type, double length) {
  const bool search = contains(belts, type);
  const std::int64_t wanted = search ? roundToInt(length) : 0;
  if (const CatalogueIndex::LengthCorrections* section =
          catalogue.index().lengthCorrections(type.shortName)) {
    for (std::size_t i = 0; search && i < section->rows.size(); ++i) {
      const bool reaches = reading == UpToLengthReading::decimalNumber
                               ? section->upToPitchLengths[i] >= static_cast<double>(wanted)
                               : section->upToWholePitchLengths[i] >= wanted;
      if (reaches) return {section, i};
    }
    return {section, 0};
  }
  throw CatalogueLookupError("No element: no belt length correction row for section " +
                             type.shortName);
}

}  // namespace

const BeltLengthCorrection& getBeltLengthCorrectionFactor(const std::vector<BeltDriveType>& belts,
                                                          UpToLengthReading reading,
                                                          const BaseBeltData& catalogue,
                                                          const BeltDriveType& type,
                                                          double length) {
  const auto [section, at] = lengthCorrectionAt(belts, reading, catalogue, type, length);
  return (*catalogue.beltLengthCorrection)[section->rows[at]];
}

double beltLengthCorrection(const std::vector<BeltDriveType>& belts, UpToLengthReading reading,
                            const BaseBeltData& catalogue, const BeltDriveType& type,
                            double length) {
  const auto [section, at] = lengthCorrectionAt(belts, reading, catalogue, type, length);
  return section->factors[at];
}

const TeethCorrection& getTeethCorrectionFactor(int teethInMesh, const BaseBeltData& catalogue) {
  const auto& rows = rowsOf(catalogue.teethCorrection);
  if (rows.empty()) throw CatalogueLookupError("No element: the teeth correction table is empty");
  const double firstCount = parseLenient(rows.front().teethInMesh);
  if (teethInMesh < firstCount) {
    const std::string text = std::to_string(teethInMesh);
    for (const auto& row : rows) {
      if (row.teethInMesh == text) return row;
    }
  }
  return rows.front();
}

const CentreDistanceAllowance& getCDALim(const std::vector<BeltDriveType>& belts,
                                         const BeltDriveType& type, const BaseBeltData& catalogue,
                                         double length, double currentLength) {
  if (length == 0) length = currentLength;
  if (!contains(belts, type)) return CentreDistanceAllowance::empty();
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return CentreDistanceAllowance::empty();
  // The first row of the section whose "Up to pitch length" reaches the length.
  const std::size_t at =
      CatalogueIndex::firstReaching(section->upToPitchReach, section->upToPitchLengths, length);
  if (at == section->allowanceRows.size()) return CentreDistanceAllowance::empty();
  return catalogue.centreDistanceAllowances[section->allowanceRows[at]];
}

}  // namespace quorvane::SynchronousLookup
