#include "drive_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "belt_data_manager.h"
#include "calculation/rejection_counters.h"
#include "calculation/solution_data.h"
#include "models/belt_drive_type.h"
#include "models/input_ranges.h"
#include "models/pdf_data.h"
#include "models/shaft_data.h"
#include "provider/asset_reader.h"
#include "provider/belt_data_provider.h"
#include "provider/catalogue_release.h"
#include "provider/encrypted_file_provider.h"
#include "provider/file_type.h"
#include "quorvane_belt_data.h"
#include "util/diagnostics.h"
#include "util/number_text.h"

namespace quorvane::drive_calc {
namespace {

using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// A request the driver cannot run; the message names the problem.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Reading the request -------------------------------------------------------------------

// An offending value as an error message echoes it: at most 80 characters.
std::string clip(std::string_view value) {
  constexpr std::size_t kMaxEcho = 80;
  if (value.size() <= kMaxEcho) return std::string(value);
  return std::string(value.substr(0, kMaxEcho)) + "...";
}

using Range = InputRange;
using namespace input_ranges;

std::string rangeText(const Range& r) {
  return std::string(r.minIncluded ? "at least " : "greater than ") + formatDouble(r.min) +
         " and at most " + formatDouble(r.max);
}

std::string joinPath(std::string_view path, std::string_view name) {
  return path.empty() ? std::string(name) : std::string(path) + "." + std::string(name);
}

const json& member(const json& object, std::string_view path, std::string_view name) {
  const auto it = object.find(std::string(name));
  if (it == object.end()) throw RequestError("missing field: " + joinPath(path, name));
  return *it;
}

double number(const json& object, std::string_view path, std::string_view name) {
  const json& value = member(object, path, name);
  if (!value.is_number()) throw RequestError("field " + joinPath(path, name) + " must be a number");
  return value.get<double>();
}

double number(const json& object, std::string_view path, std::string_view name,
              const Range& range) {
  const double value = number(object, path, name);
  if (!range.contains(value)) {
    throw RequestError("field " + joinPath(path, name) + " must be " + rangeText(range) + ", not " +
                       clip(formatDouble(value)));
  }
  return value;
}

bool boolean(const json& object, std::string_view path, std::string_view name) {
  const json& value = member(object, path, name);
  if (!value.is_boolean()) {
    throw RequestError("field " + joinPath(path, name) + " must be true or false");
  }
  return value.get<bool>();
}

std::string text(const json& object, std::string_view path, std::string_view name) {
  const json& value = member(object, path, name);
  if (!value.is_string()) throw RequestError("field " + joinPath(path, name) + " must be a text");
  return value.get<std::string>();
}

const json& object(const json& parent, std::string_view path, std::string_view name) {
  const json& value = member(parent, path, name);
  if (!value.is_object()) {
    throw RequestError("field " + joinPath(path, name) + " must be an object");
  }
  return value;
}

BeltDriveType beltType(const std::string& name) {
  const std::optional<BeltDriveType> type = BeltDriveType::tryFromName(name);
  if (!type) throw RequestError("unknown belt type: " + clip(name));
  return *type;
}

NewDriveInputs newDriveInputs(const json& request) {
  const json& in = object(request, "", "inputs");
  const std::string p = "inputs";
  return NewDriveInputs{
      .drivenShaftSize = text(in, p, "drivenShaftSize"),
      .driverShaftSize = text(in, p, "driverShaftSize"),
      .shaftUnit = text(in, p, "shaftUnit"),
      .motorStandard = boolean(in, p, "motorStandard"),
      .centreDistance = number(in, p, "centreDistance", kCentreDistance),
      .drivenSpeed = number(in, p, "drivenSpeed", kSpeed),
      .driverSpeed = number(in, p, "driverSpeed", kSpeed),
      .energyCost = number(in, p, "energyCost", kEnergyCost),
      .hoursPerWeek = number(in, p, "hoursPerWeek", kHoursPerWeek),
      .takeUpTravel = number(in, p, "takeUpTravel", kTravel),
      .drivenMaxDiameter = number(in, p, "drivenMaxDiameter", kMaxDimension),
      .drivenMaxWidth = number(in, p, "drivenMaxWidth", kMaxDimension),
      .driverMaxDiameter = number(in, p, "driverMaxDiameter", kMaxDimension),
      .driverMaxWidth = number(in, p, "driverMaxWidth", kMaxDimension),
      .drivenSpeedPlusTolerance = number(in, p, "drivenSpeedPlusTolerance", kSpeedTolerance),
      .installationTravel = number(in, p, "installationTravel", kTravel),
      .drivenSpeedMinusTolerance = number(in, p, "drivenSpeedMinusTolerance", kSpeedTolerance),
      .power = number(in, p, "power", kPower),
      .syncServiceFactor = number(in, p, "syncServiceFactor", kServiceFactor),
      .vBeltServiceFactor = number(in, p, "vBeltServiceFactor", kServiceFactor),
      .weeksPerYear = number(in, p, "weeksPerYear", kWeeksPerYear),
  };
}

ExistingDriveInputs existingDriveInputs(const json& request) {
  const json& in = object(request, "", "drive");
  const std::string p = "drive";
  return ExistingDriveInputs{
      .widthGroove = text(in, p, "widthGroove"),
      .dimensionKey = text(in, p, "dimensionKey"),
      .dimensionValue = text(in, p, "dimensionValue"),
      .clockwise = boolean(in, p, "clockwise"),
      .drivenAdjustable = boolean(in, p, "drivenAdjustable"),
      .flanged = boolean(in, p, "flanged"),
      .drivenDiameter = number(in, p, "drivenDiameter", kDiameter),
      .driverDiameter = number(in, p, "driverDiameter", kDiameter),
      .energyCost = number(in, p, "energyCost", kEnergyCost),
      .hoursPerWeek = number(in, p, "hoursPerWeek", kHoursPerWeek),
      .power = number(in, p, "power", kPower),
      .syncServiceFactor = number(in, p, "syncServiceFactor", kServiceFactor),
      .vBeltServiceFactor = number(in, p, "vBeltServiceFactor", kServiceFactor),
      .weeksPerYear = number(in, p, "weeksPerYear", kWeeksPerYear),
  };
}

struct ReportRequest {
  std::size_t row = 0;
  bool tensioning = false;
  bool layout = false;
  PdfSettings settings;
};

std::optional<ReportRequest> reportRequest(const json& request) {
  if (!request.contains("report")) return std::nullopt;
  const json& in = object(request, "", "report");
  ReportRequest report;
  const json& row = member(in, "report", "row");
  if (!row.is_number_unsigned()) {
    throw RequestError("field report.row must be a whole number of at least 0");
  }
  report.row = row.get<std::size_t>();
  report.tensioning = boolean(in, "report", "tensioning");
  report.layout = boolean(in, "report", "layout");
  if (in.contains("dimension")) {
    const std::string dimension = text(in, "report", "dimension");
    if (dimension != "mm" && dimension != "Inch") {
      throw RequestError("field report.dimension must be \"mm\" or \"Inch\"");
    }
    report.settings["dimension"] = dimension;
  }
  return report;
}

struct Request {
  std::filesystem::path assets;
  std::string key;
  bool isNew = true;
  std::vector<BeltDriveType> beltTypes;  // new design
  NewDriveInputs newInputs{};
  BeltDriveType existingType = BeltDriveType::stDravikA;  // existing drive
  double driverSpeed = 0;
  bool strict = false;
  ExistingDriveInputs existingInputs{};
  std::optional<ReportRequest> report;
};

Request readRequest(std::istream& in) {
  const std::string textIn{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  json root = json::parse(textIn, nullptr, false);
  if (root.is_discarded()) throw RequestError("request is not valid JSON");
  if (!root.is_object()) throw RequestError("request must be a JSON object");

  Request request;
  request.assets = text(root, "", "assets");
  request.key = text(root, "", "key");
  const std::string mode = text(root, "", "mode");
  if (mode == "new") {
    const json& types = member(root, "", "beltTypes");
    if (!types.is_array()) throw RequestError("field beltTypes must be a list of belt type names");
    if (types.empty()) throw RequestError("field beltTypes must name at least one belt type");
    if (types.size() > BeltDriveType::values().size()) {
      throw RequestError("field beltTypes names more types than there are");
    }
    for (const json& name : types) {
      if (!name.is_string())
        throw RequestError("field beltTypes must be a list of belt type names");
      const BeltDriveType type = beltType(name.get<std::string>());
      for (const BeltDriveType& earlier : request.beltTypes) {
        if (earlier.code == type.code) {
          throw RequestError("field beltTypes names " + std::string(type.name()) + " twice");
        }
      }
      request.beltTypes.push_back(type);
    }
    request.newInputs = newDriveInputs(root);
  } else if (mode == "existing") {
    request.isNew = false;
    request.existingType = beltType(text(root, "", "beltType"));
    request.driverSpeed = number(root, "", "driverSpeed", kSpeed);
    request.strict = boolean(root, "", "strict");
    request.existingInputs = existingDriveInputs(root);
  } else {
    throw RequestError("field mode must be \"new\" or \"existing\", not \"" + clip(mode) + "\"");
  }
  request.report = reportRequest(root);
  return request;
}

// ---- Loading ---------------------------------------------------------------------------------

void checkAssets(const std::filesystem::path& assets) {
  std::error_code error;
  if (!std::filesystem::is_directory(assets, error)) {
    throw RequestError("missing assets: " + clip(assets.string()) + " is not a folder");
  }
  for (FileType type : allFileTypes) {
    const std::filesystem::path file = assets / CatalogueRelease::assetKey(type);
    if (!std::filesystem::is_regular_file(file, error)) {
      throw RequestError("missing assets: " + clip(file.string()) + " not found");
    }
  }
}

// Loads the catalogues, telling a wrong key from a damaged catalogue.
void loadCatalogues(const std::string& key) {
  try {
    BeltDataProvider::instance().loadAssetData(key);
  } catch (const CatalogueKeyError&) {
    throw RequestError("wrong key: the catalogues do not load with it");
  } catch (const std::exception& error) {
    throw RequestError("damaged catalogue: " + clip(error.what()));
  }
}

// The shaft sizes the catalogue offers in the unit; "-1" (unknown) is always accepted.
void checkShaftSize(const std::string& size, const std::string& unit, const std::string& field) {
  if (size == "-1") return;
  const std::shared_ptr<const ShaftData> shafts = BeltDataProvider::instance().getShaftDataData();
  const auto offered = [&](const auto& rows) {
    for (const auto& row : rows) {
      if (row.extraColumnName1 && *row.extraColumnName1 == size) return true;
    }
    return false;
  };
  const bool found =
      unit == "In" ? offered(shafts->shaftDiametersSAE) : offered(shafts->shaftDiametersMetric);
  if (!found) {
    throw RequestError("field " + field + " must be \"-1\" or a " + unit +
                       " shaft size of the catalogue, not \"" + clip(size) + "\"");
  }
}

void checkNewInputs(const NewDriveInputs& in) {
  if (in.shaftUnit != "Mm" && in.shaftUnit != "In") {
    throw RequestError("field inputs.shaftUnit must be \"Mm\" or \"In\", not \"" +
                       clip(in.shaftUnit) + "\"");
  }
  checkShaftSize(in.driverShaftSize, in.shaftUnit, "inputs.driverShaftSize");
  checkShaftSize(in.drivenShaftSize, in.shaftUnit, "inputs.drivenShaftSize");
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The existing drive's texts, checked against the lists the session offers for its type.
// Before this a groove count of 0, a width not made, or a length that is no number gave a drive
// at the default centre distance with no tensions, reported as a success.
void checkExistingTexts(BeltDataManager& session, const ExistingDriveInputs& in) {
  if (!contains(session.getBeltWidthGrooveList(), in.widthGroove)) {
    throw RequestError(
        "field drive.widthGroove must be one of the listed widths or groove "
        "counts, not \"" +
        clip(in.widthGroove) + "\"");
  }
  if (in.dimensionKey != "centerDistance" && in.dimensionKey != "beltLength") {
    throw RequestError(
        "field drive.dimensionKey must be \"centerDistance\" or \"beltLength\", "
        "not \"" +
        clip(in.dimensionKey) + "\"");
  }
  std::optional<double> value = tryParseDouble(in.dimensionValue);
  const Range range = in.dimensionKey == "centerDistance" ? kCentreDistance : kBeltLength;
  if (!value || !range.contains(*value)) {
    throw RequestError("field drive.dimensionValue must be a number " + rangeText(range) +
                       ", not \"" + clip(in.dimensionValue) + "\"");
  }
}

// A belt length the pulleys cannot take leaves the drive where it was: refuse it.
void checkLengthReached(BeltDataManager& session, const ExistingDriveInputs& in) {
  if (in.dimensionKey != "beltLength") return;
  constexpr double kMmPerInch = 25.4;
  double wanted = parseLenient(in.dimensionValue);
  if (session.isStockBeltLengthInch()) wanted *= kMmPerInch;
  const double reached = session.beltDrive.belt.length;
  if (!(std::abs(reached - wanted) <= std::max(1.0, wanted * 1e-3))) {
    throw RequestError("field drive.dimensionValue: a belt of " + clip(in.dimensionValue) +
                       " cannot be fitted to these pulleys");
  }
}

// Types whose catalogue carries no stock belts give no rows; the response says so.
std::vector<std::string> uncarriedTypes(BeltDataManager& session,
                                        const std::vector<BeltDriveType>& types) {
  std::vector<std::string> warnings;
  for (const BeltDriveType& type : types) {
    session.initBeltDrive({
        .beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(1, type),
        .solutionType = TSolutionType::stSpecific,
    });
    if (session.getBeltLengthList().empty()) {
      warnings.push_back(std::string(type.name()) + ": the catalogues carry no belts of this type");
    }
  }
  return warnings;
}

// ---- Writing the response --------------------------------------------------------------------

template <typename A, typename B>
ordered pair(const Tuple2<A, B>& t) {
  return ordered::array({t.item1, t.item2});
}

template <typename A, typename B>
ordered optionalPair(const std::optional<Tuple2<A, B>>& t) {
  return t ? pair(*t) : ordered(nullptr);
}

ordered rowJson(const SolutionData& r) {
  ordered o;
  o["beltTypeName"] = r.beltTypeName;
  o["beltPartNumber"] = r.beltPartNumber;
  o["driveRDiameter"] = r.driveRDiameter;
  o["driveNDiameter"] = r.driveNDiameter;
  o["driveNSpeed"] = r.driveNSpeed;
  o["beltSpeed"] = r.beltSpeed;
  o["overallLength"] = r.overallLength;
  o["annualEnergy"] = r.annualEnergy;
  o["noiseLevel"] = r.noiseLevel;
  o["actualServiceFactor"] = r.actualServiceFactor;
  o["overallWidth"] = r.overallWidth;
  o["bushing"] = r.bushing;
  o["driveCost"] = r.driveCost;
  o["centerDistance"] = r.centerDistance;
  o["isReducedLife"] = r.isReducedLife;
  o["beltDriveType"] = std::string(r.beltDriveType.name());
  o["power"] = pair(r.power);
  o["requiredServiceFactor"] = r.requiredServiceFactor;
  o["energyCost"] = r.energyCost;
  o["operatingHubLoad"] = pair(r.operatingHubLoad);
  o["installationHubLoad"] = pair(r.installationHubLoad);
  o["installationTension"] = pair(r.installationTension);
  o["tensionForce"] = pair(r.tensionForce);
  o["tensionDeflection"] = r.tensionDeflection;
  o["spanLength"] = r.spanLength;
  o["driveRSpeed"] = r.driveRSpeed;
  o["tensionFrequency"] = pair(r.tensionFrequency);
  o["flangeDiameters"] = pair(r.flangeDiameters);
  o["pulleyWidths"] = pair(r.pulleyWidths);
  o["beltCountAndWidth"] = pair(r.beltCountAndWidth);
  o["pulleyWeights"] = pair(r.pulleyWeights);
  o["shaftSizes"] = pair(r.shaftSizes);
  o["centerDistanceAllowances"] = pair(r.centerDistanceAllowances);
  o["pitchDiameters"] = optionalPair(r.pitchDiameters);
  o["pulleyPartNames"] = optionalPair(r.pulleyPartNames);
  o["isFriction"] = r.isFriction;
  o["flangedPulleys"] = pair(r.flangedPulleys);
  o["warnings"] = r.warnings;
  o["sapNumbers"] = ordered::array({r.sapNumbers.item1, r.sapNumbers.item2, r.sapNumbers.item3});
  return o;
}

ordered countersJson() {
  ordered o;
  o["maxBeltSpeedCount"] = maxBeltSpeedCount;
  o["optimalBeltTypeCount"] = optimalBeltTypeCount;
  o["otherReasonsCount"] = otherReasonsCount;
  o["minCenterDistanceCount"] = minCenterDistanceCount;
  o["serviceFactorCount"] = serviceFactorCount;
  o["driveRBushingCount"] = driveRBushingCount;
  o["driveNBushingCount"] = driveNBushingCount;
  o["bothBushingsCount"] = bothBushingsCount;
  o["totalRejectedCount"] = totalRejectedCount;
  return o;
}

ordered reportJson(const PdfData& d) {
  ordered o;
  o["categoryName"] = d.categoryName;
  o["isFriction"] = d.isFriction;
  o["powerLoad"] = d.powerLoad;
  o["operatingHubLoad"] = d.operatingHubLoad;
  o["installationHubLoad"] = d.installationHubLoad;
  o["requiredServiceFactor"] = d.requiredServiceFactor;
  o["actualServiceFactor"] = d.actualServiceFactor;
  o["centerDistance"] = d.centerDistance;
  o["noiseLevel"] = d.noiseLevel;
  o["annualEnergy"] = d.annualEnergy;
  o["energyCost"] = d.energyCost;
  o["beltSpeed"] = d.beltSpeed;
  o["beltMass"] = d.beltMass;
  o["pulleySpeeds"] = pair(d.pulleySpeeds);
  o["installationTension"] = pair(d.installationTension);
  o["pulleySizes"] = pair(d.pulleySizes);
  o["tensionForce"] = pair(d.tensionForce);
  o["flangeDiameters"] = pair(d.flangeDiameters);
  o["tensionDeflection"] = d.tensionDeflection;
  o["pulleyWidths"] = pair(d.pulleyWidths);
  o["spanLength"] = d.spanLength;
  o["tensionFrequency"] = pair(d.tensionFrequency);
  o["toothPitch"] = d.toothPitch;
  o["pitchDiameters"] = pair(d.pitchDiameters);
  o["sprocketPartNumbers"] = pair(d.sprocketPartNumbers);
  o["beltPartNumber"] = d.beltPartNumber;
  o["bushingPartNumbers"] = pair(d.bushingPartNumbers);
  o["powerRating"] = d.powerRating;
  o["shaftSizes"] = pair(d.shaftSizes);
  o["pulleyWeights"] = pair(d.pulleyWeights);
  o["centerDistanceAllowances"] = pair(d.centerDistanceAllowances);
  o["sapNumbers"] = ordered::array({d.sapNumbers.item1, d.sapNumbers.item2, d.sapNumbers.item3});
  o["notes"] = d.notes;
  return o;
}

void writeError(std::ostream& err, const std::string& message) {
  // Echoed request texts may hold invalid UTF-8; they must not make the error line throw.
  err << json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

int runChecked(std::istream& in, std::ostream& out, Catalogues catalogues) {
  const Request request = readRequest(in);
  checkAssets(request.assets);
  AssetReader::setAssetRoot(request.assets);

  std::unique_ptr<QuorvaneBeltData> facade = QuorvaneBeltData::create();
  if (catalogues == Catalogues::load) loadCatalogues(request.key);

  BeltDataManager& session = facade->beltDataManger;
  std::vector<SolutionData> rows;
  std::vector<std::string> warnings;
  if (request.isNew) {
    const NewDriveInputs& in = request.newInputs;
    checkNewInputs(in);
    warnings = uncarriedTypes(session, request.beltTypes);
    session.initBeltDrive({
        .beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(request.beltTypes),
        .solutionType = TSolutionType::stMultipleGen,
    });
    session.calculateDiameter(in.centreDistance, in.drivenSpeed, in.driverSpeed);
    rows = session.calculateResult(in);
  } else {
    const ExistingDriveInputs& in = request.existingInputs;
    warnings = uncarriedTypes(session, {request.existingType});
    session.initBeltDrive({
        .beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(1, request.existingType),
        .solutionType = TSolutionType::stSpecific,
    });
    checkExistingTexts(session, in);
    session.getBeltDriveData(in);
    checkLengthReached(session, in);
    session.setDriveRSpeed(request.driverSpeed);
    rows = session.calculateExistingSolutionResults(request.strict, in.vBeltServiceFactor,
                                                    in.syncServiceFactor);
  }

  ordered response;
  response["rows"] = ordered::array();
  for (const SolutionData& row : rows) response["rows"].push_back(rowJson(row));
  response["counters"] = countersJson();
  response["warnings"] = warnings;
  if (request.report) {
    const ReportRequest& report = *request.report;
    if (report.row >= rows.size()) {
      throw RequestError("report.row " + std::to_string(report.row) + " is out of range (" +
                         std::to_string(rows.size()) + " rows)");
    }
    const std::optional<PdfData> data = facade->pdfDataManager.calculatePdfValues(
        session.beltDrive, report.tensioning, report.layout, report.settings, rows[report.row]);
    response["report"] = data ? reportJson(*data) : ordered(nullptr);
  }
  out << response.dump(2, ' ', false, ordered::error_handler_t::replace) << '\n';
  return kOk;
}

int runCaught(std::istream& in, std::ostream& out, Catalogues catalogues, std::string& error) {
  try {
    return runChecked(in, out, catalogues);
  } catch (const RequestError& e) {
    error = e.what();
    return kBadInput;
  } catch (const std::exception& e) {
    error = "calculation failed: " + clip(e.what());
    return kCalculationFailed;
  } catch (...) {
    error = "calculation failed: unknown error";
    return kCalculationFailed;
  }
}

}  // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, Catalogues catalogues) {
  // The library's diagnostics are not the driver's output: stderr carries exactly one JSON
  // line on failure and nothing on success. Every library line goes through its sink.
  diagnostics::setSink([](std::string_view) {});
  std::string error;
  std::ostringstream response;
  const int status = runCaught(in, response, catalogues, error);
  diagnostics::setSink({});
  if (status == kOk) {
    out << response.str();
  } else {
    writeError(err, error);
  }
  return status;
}

}  // namespace quorvane::drive_calc
