#include "quorvane_belt_data/calculation/pdf_data_generator.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/data/quessar_data.h"
#include "quorvane_belt_data/calculation/data/zentor_data.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

PdfDataGenerator* PdfDataGenerator::_instance = nullptr;

PdfDataGenerator& PdfDataGenerator::instance() {
  if (_instance == nullptr) _instance = new PdfDataGenerator();
  return *_instance;
}

namespace {

bool isLine(int e, ProductLine line) {
  return ProductLines::ofCode(e) == line;
}

bool isVBelt(int e) {
  return isLine(e, ProductLine::dravik);
}
bool isOstrel(int e) {
  return isLine(e, ProductLine::ostrel);
}
bool isSynchronousIndex(int e) {
  const ProductLine line = ProductLines::ofCode(e);
  return line != ProductLine::none && line != ProductLine::dravik && line != ProductLine::ostrel;
}

// Catalogue of a synchronous line by code; null for any other code.
std::shared_ptr<const BaseBeltData> synchronousCatalogue(int e) {
  return isSynchronousIndex(e) ? lineCatalogue(ProductLines::ofCode(e)) : nullptr;
}

// First basic-section row of the type's section; catalogue rows name it by the short name.
const BasicSectionDatum* basicRow(const BaseBeltData& data, const BeltDriveType& type) {
  for (const BasicSectionDatum& row : data.basicSectionData) {
    if (row.section == type.shortName) return &row;
  }
  return nullptr;
}

double cell(const BasicSectionDatum* row, std::optional<std::string> BasicSectionDatum::*column) {
  return row ? parseLenient(row->*column) : 0.0;
}

// Pitch of a synchronous section, mm; 0 without a row.
double sectionPitch(const BeltDriveType& type) {
  const auto data = synchronousCatalogue(type.code);
  return data ? cell(basicRow(*data, type), &BasicSectionDatum::pitch) : 0.0;
}

std::string whole(double value) {
  return std::to_string(roundToInt(value));
}

double vectorLength(const Tuple2<double, double>& v) {
  return std::sqrt(v.item1 * v.item1 + v.item2 * v.item2);
}

// The two fits of a row's bushing text "driver/driven". The fit "N/A" holds the separator
// itself, so it is taken as one fit.
Tuple2<std::string, std::string> splitFits(std::string_view text) {
  constexpr std::string_view none = "N/A";
  if (text.substr(0, none.size() + 1) == "N/A/") {
    return {std::string(none), std::string(text.substr(none.size() + 1))};
  }
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return {std::string(text), ""};
  return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

// Shaft size with unit when the text reads as a positive size; "N/S" (not specified) otherwise.
std::string shaftText(const std::string& testedText, const std::string& shownText,
                      TShaftType unit) {
  if (MathUtils::convertFractionToDouble(testedText) > 0) {
    return shownText + (unit == TShaftType::stSAE ? " Inch" : " mm");
  }
  return "N/S";
}

}  // namespace

PdfData PdfDataGenerator::generateTensioningPdfData(const SolutionData& row) const {
  PdfData pdf;
  pdf.installationTension = row.installationTension;
  pdf.centerDistanceAllowances = row.centerDistanceAllowances;
  pdf.tensionForce = row.tensionForce;
  pdf.tensionDeflection = row.tensionDeflection;
  pdf.spanLength = row.spanLength;
  pdf.tensionFrequency = row.tensionFrequency;
  return pdf;
}

PdfData PdfDataGenerator::generateLayoutPdfData(const SolutionData& row, const BeltDriveXY& drive,
                                                const PdfSettings& settings) const {
  const BeltDriveType& type = row.beltDriveType;
  const int e = type.code;
  const double beltCount = row.beltCountAndWidth.item1;
  const double beltWidth = row.beltCountAndWidth.item2;
  PdfData pdf;

  pdf.categoryName = BeltDriveUtils::getBeltDriveCategoryName(type);
  pdf.isFriction = BeltDriveUtils::isFriction(type);
  pdf.powerLoad = row.power.item1;
  pdf.operatingHubLoad = vectorLength(row.operatingHubLoad);
  pdf.installationHubLoad = vectorLength(row.installationHubLoad);
  pdf.requiredServiceFactor = row.requiredServiceFactor;
  pdf.actualServiceFactor = row.actualServiceFactor;
  pdf.centerDistance = row.centerDistance;
  pdf.noiseLevel = row.noiseLevel;
  pdf.annualEnergy = row.annualEnergy;
  pdf.energyCost = row.energyCost;
  pdf.beltSpeed = row.beltSpeed;

  // Belt mass per metre.
  const BeltDataProvider& provider = BeltDataProvider::instance();
  std::optional<double> mass;
  if (isVBelt(e)) {
    mass = cell(basicRow(*provider.getDravikData(), type), &BasicSectionDatum::massPerBeltLength);
  } else if (isSynchronousIndex(e)) {
    mass =
        cell(basicRow(*synchronousCatalogue(e), type), &BasicSectionDatum::massPerWidthAndLength) *
        beltWidth;
  } else if (isOstrel(e)) {
    mass = cell(basicRow(*provider.getOstrelData(), type), &BasicSectionDatum::massPerRibLength);
  }
  if (mass) pdf.beltMass = formatFixed(*mass, 3);

  // Drive and tensioning values by belt group.
  const bool knownGroup = isVBelt(e) || isOstrel(e) || isSynchronousIndex(e);
  if (knownGroup) {
    pdf.pulleySpeeds = {row.driveRSpeed, row.driveNSpeed};
    pdf.installationTension = row.installationTension;
    pdf.pulleySizes = {row.driveRDiameter, row.driveNDiameter};
    pdf.tensionForce = row.tensionForce;
    pdf.tensionDeflection = row.tensionDeflection;
    pdf.pulleyWidths = row.pulleyWidths;
    pdf.spanLength = row.spanLength;
    pdf.tensionFrequency = row.tensionFrequency;
  }
  if (isVBelt(e)) {
    pdf.flangeDiameters = row.flangeDiameters;
  } else if (isOstrel(e)) {
    pdf.flangeDiameters = {-1, -1};
  } else if (isSynchronousIndex(e)) {
    pdf.toothPitch = sectionPitch(type);
    pdf.pitchDiameters = row.pitchDiameters.value_or(Tuple2<double, double>{-1, -1});
    if (isLine(e, ProductLine::quessar)) {
      pdf.flangeDiameters = {-1, -1};
    } else {
      pdf.flangeDiameters = {row.flangedPulleys.item1 ? row.flangeDiameters.item1 : -1,
                             row.flangedPulleys.item2 ? row.flangeDiameters.item2 : -1};
    }
  }

  // Rated power of the whole drive.
  if (isVBelt(e) || isOstrel(e)) {
    pdf.powerRating = row.power.item2 * beltCount;
  } else if (isSynchronousIndex(e)) {
    pdf.powerRating = row.power.item2;
  }

  // Sprocket and bushing part numbers of standard pulleys.
  const Tuple2<std::string, std::string> fits = splitFits(row.bushing);
  const double pitch = isSynchronousIndex(e) ? sectionPitch(type) : 0.0;
  std::string partNumbers[2] = {"N/A", "N/A"};
  std::string bushings[2] = {"N/A", "N/A"};
  bool boltOnFlange = false;
  for (int i = 0; i < 2; ++i) {
    if (!drive.pulleys.at(static_cast<std::size_t>(i)).isStandard) continue;
    const double teeth = i == 0 ? row.driveRDiameter : row.driveNDiameter;
    const std::string& fit = i == 0 ? fits.item1 : fits.item2;
    std::string& part = partNumbers[i];
    bushings[i] = fit;
    if (isVBelt(e)) {
      part = row.pulleyPartNames
                 ? (i == 0 ? row.pulleyPartNames->item1 : row.pulleyPartNames->item2)
                 : "";
    } else if (isOstrel(e)) {
      part = formatDouble(beltCount) + " " + OstrelData::getShortName(type, beltWidth) + " " +
             whole(teeth);
      if (fit == "$") bushings[i] = "N/A";
    } else if (isLine(e, ProductLine::quessar)) {
      part = QuessarData::getShortName(type, beltWidth) + "-" + whole(teeth) + " S";
    } else if (isLine(e, ProductLine::morvath)) {
      part = "W" + whole(teeth) + " " + whole(pitch) + "M-" + whole(beltWidth);
    } else if (isLine(e, ProductLine::talvyn)) {
      // The 9 mm 5M belt runs on sprockets made for 15 mm.
      const std::string width = pitch == 5 && beltWidth == 9 ? "15" : whole(beltWidth);
      part = "P" + whole(teeth) + "-" + whole(pitch) + "M-" + width;
    } else if (isLine(e, ProductLine::zentor)) {
      const double hundredths = beltWidth * 100 / 25.4;
      part = whole(teeth) + " " + ZentorData::getShortName(type, beltWidth) +
             (beltWidth >= 25.3 ? " " : " 0") + whole(hundredths);
    } else if (isLine(e, ProductLine::brenzo) || isLine(e, ProductLine::lumeth)) {
      part = formatDouble(teeth) + "G-" + whole(pitch) + "M-" + whole(beltWidth);
      if ((pitch == 8 && (teeth == 75 || teeth == 80)) ||
          (pitch == 14 && (teeth == 72 || teeth == 80))) {
        part += "*";
        boltOnFlange = true;
      }
    }
    if (fit == "MPB" || fit == "SLB") part += "#";
  }
  pdf.sprocketPartNumbers = {partNumbers[0], partNumbers[1]};
  pdf.bushingPartNumbers = {bushings[0], bushings[1]};

  // Shaft sizes: only a new design knows them.
  if (drive.solutionType == TSolutionType::stMultipleGen ||
      drive.solutionType == TSolutionType::stMultiplePos) {
    const PulleyXY& driver = drive.pulleys.at(0);
    const PulleyXY& driven = drive.pulleys.at(1);
    pdf.shaftSizes = {shaftText(row.shaftSizes.item1, row.shaftSizes.item1, driver.shaftType),
                      shaftText(row.shaftSizes.item2, driven.shaftSize, driven.shaftType)};
  } else {
    pdf.shaftSizes = {"N/A", "N/A"};
  }

  // Notes.
  const auto dimension = settings.find("dimension");
  const std::string unit = dimension == settings.end() ? "mm" : dimension->second;
  const double scale = unit == "mm" ? 1.0 : 25.4;
  std::string notes = row.warnings;
  if (boltOnFlange) {
    notes +=
        "Sprocket part numbers that have a * after them can be ordered with a bolt on flange as "
        "an option.\n";
  }
  notes += "Recommended center distance movement for installation and take up: -" +
           formatFixed(row.centerDistanceAllowances.item2 / scale, 2) + " " + unit + ", " +
           formatFixed(row.centerDistanceAllowances.item1 / scale, 2) + " " + unit;
  pdf.notes = notes;

  pdf.beltPartNumber = row.beltPartNumber;
  pdf.pulleyWeights = row.pulleyWeights;
  pdf.centerDistanceAllowances = row.centerDistanceAllowances;
  pdf.sapNumbers = row.sapNumbers;
  return pdf;
}

}  // namespace quorvane
