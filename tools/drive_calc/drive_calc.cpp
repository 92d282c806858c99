#include "drive_calc.h"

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
#include "models/pdf_data.h"
#include "provider/asset_reader.h"
#include "provider/catalogue_release.h"
#include "provider/file_type.h"
#include "quorvane_belt_data.h"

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
  if (!type) throw RequestError("unknown belt type: " + name);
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
      .centreDistance = number(in, p, "centreDistance"),
      .drivenSpeed = number(in, p, "drivenSpeed"),
      .driverSpeed = number(in, p, "driverSpeed"),
      .energyCost = number(in, p, "energyCost"),
      .hoursPerWeek = number(in, p, "hoursPerWeek"),
      .takeUpTravel = number(in, p, "takeUpTravel"),
      .drivenMaxDiameter = number(in, p, "drivenMaxDiameter"),
      .drivenMaxWidth = number(in, p, "drivenMaxWidth"),
      .driverMaxDiameter = number(in, p, "driverMaxDiameter"),
      .driverMaxWidth = number(in, p, "driverMaxWidth"),
      .drivenSpeedPlusTolerance = number(in, p, "drivenSpeedPlusTolerance"),
      .installationTravel = number(in, p, "installationTravel"),
      .drivenSpeedMinusTolerance = number(in, p, "drivenSpeedMinusTolerance"),
      .power = number(in, p, "power"),
      .syncServiceFactor = number(in, p, "syncServiceFactor"),
      .vBeltServiceFactor = number(in, p, "vBeltServiceFactor"),
      .weeksPerYear = number(in, p, "weeksPerYear"),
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
      .drivenDiameter = number(in, p, "drivenDiameter"),
      .driverDiameter = number(in, p, "driverDiameter"),
      .energyCost = number(in, p, "energyCost"),
      .hoursPerWeek = number(in, p, "hoursPerWeek"),
      .power = number(in, p, "power"),
      .syncServiceFactor = number(in, p, "syncServiceFactor"),
      .vBeltServiceFactor = number(in, p, "vBeltServiceFactor"),
      .weeksPerYear = number(in, p, "weeksPerYear"),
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
    for (const json& name : types) {
      if (!name.is_string())
        throw RequestError("field beltTypes must be a list of belt type names");
      request.beltTypes.push_back(beltType(name.get<std::string>()));
    }
    request.newInputs = newDriveInputs(root);
  } else if (mode == "existing") {
    request.isNew = false;
    request.existingType = beltType(text(root, "", "beltType"));
    request.driverSpeed = number(root, "", "driverSpeed");
    request.strict = boolean(root, "", "strict");
    request.existingInputs = existingDriveInputs(root);
  } else {
    throw RequestError("field mode must be \"new\" or \"existing\", not \"" + mode + "\"");
  }
  request.report = reportRequest(root);
  return request;
}

// ---- Loading ---------------------------------------------------------------------------------

void checkAssets(const std::filesystem::path& assets) {
  std::error_code error;
  if (!std::filesystem::is_directory(assets, error)) {
    throw RequestError("missing assets: " + assets.string() + " is not a folder");
  }
  for (FileType type : allFileTypes) {
    const std::filesystem::path file = assets / CatalogueRelease::assetKey(type);
    if (!std::filesystem::is_regular_file(file, error)) {
      throw RequestError("missing assets: " + file.string() + " not found");
    }
  }
}

// Runs `body` with std::cerr collected into the returned text.
template <typename Body>
std::string collectingStderr(Body&& body) {
  std::ostringstream collected;
  std::streambuf* previous = std::cerr.rdbuf(collected.rdbuf());
  try {
    body();
  } catch (...) {
    std::cerr.rdbuf(previous);
    throw;
  }
  std::cerr.rdbuf(previous);
  return collected.str();
}

std::string firstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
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
  err << json{{"error", message}}.dump() << '\n';
}

int runChecked(std::istream& in, std::ostream& out) {
  const Request request = readRequest(in);
  checkAssets(request.assets);
  AssetReader::setAssetRoot(request.assets);

  std::unique_ptr<QuorvaneBeltData> facade;
  bool loaded = false;
  const std::string diagnostics = collectingStderr([&] {
    facade = QuorvaneBeltData::create();
    loaded = facade->beltDataManger.loadBeltData(request.key);
  });
  if (!loaded) {
    // The diagnostic names the failing file and cause; it never holds the key.
    throw RequestError("wrong key: the catalogues do not load with it (" + firstLine(diagnostics) +
                       ")");
  }

  BeltDataManager& session = facade->beltDataManger;
  std::vector<SolutionData> rows;
  if (request.isNew) {
    const NewDriveInputs& in = request.newInputs;
    session.initBeltDrive({
        .beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(request.beltTypes),
        .solutionType = TSolutionType::stMultipleGen,
    });
    session.calculateDiameter(in.centreDistance, in.drivenSpeed, in.driverSpeed);
    rows = session.calculateResult(in);
  } else {
    const ExistingDriveInputs& in = request.existingInputs;
    session.initBeltDrive({
        .beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(1, request.existingType),
        .solutionType = TSolutionType::stSpecific,
    });
    session.getBeltDriveData(in);
    session.setDriveRSpeed(request.driverSpeed);
    rows = session.calculateExistingSolutionResults(request.strict, in.vBeltServiceFactor,
                                                    in.syncServiceFactor);
  }

  ordered response;
  response["rows"] = ordered::array();
  for (const SolutionData& row : rows) response["rows"].push_back(rowJson(row));
  response["counters"] = countersJson();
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

}  // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    return runChecked(in, out);
  } catch (const RequestError& e) {
    writeError(err, e.what());
    return kBadInput;
  } catch (const std::exception& e) {
    writeError(err, std::string("calculation failed: ") + e.what());
    return kCalculationFailed;
  } catch (...) {
    writeError(err, "calculation failed: unknown error");
    return kCalculationFailed;
  }
}

}  // namespace quorvane::drive_calc
