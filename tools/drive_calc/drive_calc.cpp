#include "drive_calc/drive_calc.h"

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
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/input_ranges.h"
#include "quorvane_belt_data/models/pdf_data.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "quorvane_belt_data/provider/file_type.h"
#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::drive_calc {
namespace {

using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// A request the driver cannot run; the message names the problem. The message is kept whole:
// what() would end an echoed text at its first NUL.
class RequestError : public std::runtime_error {
 public:
  explicit RequestError(const std::string& message)
      : std::runtime_error(message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// ---- Reading the request -------------------------------------------------------------------

// An offending value as an error message echoes it: at most 80 characters.
std::string clip(std::string_view value) {
  constexpr std::size_t kMaxEcho = 80;
  if (value.size() <= kMaxEcho) return std::string(value);
  return std::string(value.substr(0, kMaxEcho)) + "...";
}

using Range = InputRange;
using namespace input_ranges::floored;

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

std::string_view trimmed(std::string_view value) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = value.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
}

// A text that holds a number (a count, a width, a length, a shaft size) is read without the
// blanks around it, in every field alike; other texts (choices such as "Standard") are exact.
std::string numberText(const json& object, std::string_view path, std::string_view name) {
  const std::string value = text(object, path, name);
  const std::string_view inner = trimmed(value);
  if (inner.size() == value.size() || inner.empty()) return value;
  const bool fraction = inner.find('/') != std::string_view::npos &&
                        inner.find_first_not_of("0123456789/ -") == std::string_view::npos;
  if (tryParseDouble(inner) || fraction) return std::string(inner);
  return value;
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
      .drivenShaftSize = numberText(in, p, "drivenShaftSize"),
      .driverShaftSize = numberText(in, p, "driverShaftSize"),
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
      .widthGroove = numberText(in, p, "widthGroove"),
      .dimensionKey = text(in, p, "dimensionKey"),
      .dimensionValue = numberText(in, p, "dimensionValue"),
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

// The deepest nesting of objects and lists a request may have: a request needs three levels.
constexpr std::size_t kMaxDepth = 64;

// True when the text nests objects and lists deeper than kMaxDepth (brackets inside texts do not
// count). One pass, so a deep request costs no more than its length before it is refused.
bool nestedTooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool inText = false;
  bool escaped = false;
  for (const char c : text) {
    if (inText) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inText = false;
      }
    } else if (c == '"') {
      inText = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// Parses the request, refusing a key given twice in one object: the parser would keep the last
// silently, so the outcome would depend on the order of the members.
json parseRequest(const std::string& textIn) {
  if (nestedTooDeep(textIn)) {
    throw RequestError("request nests deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  struct Level {
    std::string key;  // the member holding this object; its path is only built for a message
    // Hashed: an object with many members is checked in linear time.
    std::unordered_set<std::string> keys;
  };
  std::vector<Level> levels;
  std::string lastKey;
  std::optional<std::string> repeated;
  const auto pathTo = [&levels](const std::string& key) {
    std::string path;
    for (std::size_t i = 1; i < levels.size(); ++i) path = joinPath(path, levels[i].key);
    return joinPath(path, key);
  };
  const json::parser_callback_t check = [&](int /*depth*/, json::parse_event_t event,
                                            json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        levels.push_back({levels.empty() ? "" : lastKey, {}});
        break;
      case json::parse_event_t::object_end:
        if (!levels.empty()) levels.pop_back();
        break;
      case json::parse_event_t::key: {
        lastKey = parsed.get<std::string>();
        if (levels.empty()) break;
        if (!levels.back().keys.insert(lastKey).second && !repeated) repeated = pathTo(lastKey);
        break;
      }
      default:
        break;
    }
    return true;
  };
  json root = json::parse(textIn, check, false);
  if (root.is_discarded()) throw RequestError("request is not valid JSON");
  if (repeated) throw RequestError("field " + clip(*repeated) + " is given more than once");
  return root;
}

// The largest request read: a real one has a few hundred bytes, and one of this size is parsed
// in a fraction of a second within a few tens of megabytes.
constexpr std::size_t kMaxRequestBytes = std::size_t{2} << 20;

// The request's text, refused before any of it is parsed when it is larger than
// kMaxRequestBytes (no more than one byte past the bound is read) or holds a NUL byte, at which
// the parser would end the text and ignore whatever follows.
std::string readRequestText(std::istream& in) {
  std::string text(kMaxRequestBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxRequestBytes) {
    throw RequestError("request is larger than " + std::to_string(kMaxRequestBytes) + " bytes");
  }
  if (text.find('\0') != std::string::npos) throw RequestError("request holds a NUL byte");
  return text;
}

Request readRequest(std::istream& in) {
  json root = parseRequest(readRequestText(in));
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

// Loads the catalogues, telling a wrong key from a damaged catalogue. The driver calculates once
// and exits, so it loads on its own thread: a second loading thread saves a few milliseconds but
// keeps a heap of its own, with its huge pages, resident for the rest of the run.
void loadCatalogues(const std::string& key) {
  try {
    BeltDataProvider::instance().loadAssetData(key, {.threads = 1});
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

// A value as dump(2) writes it, its later lines indented by `indent` spaces.
void appendValue(std::string& out, const ordered& value, int indent) {
  const std::string text = value.dump(2, ' ', false, ordered::error_handler_t::replace);
  for (char c : text) {
    out += c;
    if (c == '\n') out.append(static_cast<std::size_t>(indent), ' ');
  }
}

// Writes one object, a member at a time, exactly as dump(2) writes it at `indent` spaces: the
// response is written without a tree of all its rows.
class JsonObjectWriter {
 public:
  JsonObjectWriter(std::string& out, int indent) : out_(out), indent_(indent) {}

  void field(std::string_view key, const ordered& value) {
    out_ += first_ ? "{\n" : ",\n";
    first_ = false;
    out_.append(static_cast<std::size_t>(indent_ + 2), ' ');
    out_ += '"';
    out_ += key;  // plain ASCII names
    out_ += "\": ";
    appendValue(out_, value, indent_ + 2);
  }

  void close() {
    if (first_) {
      out_ += "{}";
      return;
    }
    out_ += '\n';
    out_.append(static_cast<std::size_t>(indent_), ' ');
    out_ += '}';
  }

 private:
  std::string& out_;
  int indent_;
  bool first_ = true;
};

template <typename A, typename B>
ordered pair(const Tuple2<A, B>& t) {
  return ordered::array({t.item1, t.item2});
}

template <typename A, typename B>
ordered optionalPair(const std::optional<Tuple2<A, B>>& t) {
  return t ? pair(*t) : ordered(nullptr);
}

void writeRow(std::string& out, int indent, const SolutionData& r) {
  JsonObjectWriter o(out, indent);
  o.field("beltTypeName", r.beltTypeName);
  o.field("beltPartNumber", r.beltPartNumber);
  o.field("driveRDiameter", r.driveRDiameter);
  o.field("driveNDiameter", r.driveNDiameter);
  o.field("driveNSpeed", r.driveNSpeed);
  o.field("beltSpeed", r.beltSpeed);
  o.field("overallLength", r.overallLength);
  o.field("annualEnergy", r.annualEnergy);
  o.field("noiseLevel", r.noiseLevel);
  o.field("actualServiceFactor", r.actualServiceFactor);
  o.field("overallWidth", r.overallWidth);
  o.field("bushing", r.bushing);
  o.field("driveCost", r.driveCost);
  o.field("centerDistance", r.centerDistance);
  o.field("isReducedLife", r.isReducedLife);
  o.field("beltDriveType", std::string(r.beltDriveType.name()));
  o.field("power", pair(r.power));
  o.field("requiredServiceFactor", r.requiredServiceFactor);
  o.field("energyCost", r.energyCost);
  o.field("operatingHubLoad", pair(r.operatingHubLoad));
  o.field("installationHubLoad", pair(r.installationHubLoad));
  o.field("installationTension", pair(r.installationTension));
  o.field("tensionForce", pair(r.tensionForce));
  o.field("tensionDeflection", r.tensionDeflection);
  o.field("spanLength", r.spanLength);
  o.field("driveRSpeed", r.driveRSpeed);
  o.field("tensionFrequency", pair(r.tensionFrequency));
  o.field("flangeDiameters", pair(r.flangeDiameters));
  o.field("pulleyWidths", pair(r.pulleyWidths));
  o.field("beltCountAndWidth", pair(r.beltCountAndWidth));
  o.field("pulleyWeights", pair(r.pulleyWeights));
  o.field("shaftSizes", pair(r.shaftSizes));
  o.field("centerDistanceAllowances", pair(r.centerDistanceAllowances));
  o.field("pitchDiameters", optionalPair(r.pitchDiameters));
  o.field("pulleyPartNames", optionalPair(r.pulleyPartNames));
  o.field("isFriction", r.isFriction);
  o.field("flangedPulleys", pair(r.flangedPulleys));
  o.field("warnings", r.warnings);
  o.field("sapNumbers",
          ordered::array({r.sapNumbers.item1, r.sapNumbers.item2, r.sapNumbers.item3}));
  o.close();
}

void writeCounters(std::string& out, int indent) {
  JsonObjectWriter o(out, indent);
  o.field("maxBeltSpeedCount", maxBeltSpeedCount);
  o.field("optimalBeltTypeCount", optimalBeltTypeCount);
  o.field("otherReasonsCount", otherReasonsCount);
  o.field("minCenterDistanceCount", minCenterDistanceCount);
  o.field("serviceFactorCount", serviceFactorCount);
  o.field("driveRBushingCount", driveRBushingCount);
  o.field("driveNBushingCount", driveNBushingCount);
  o.field("bothBushingsCount", bothBushingsCount);
  o.field("totalRejectedCount", totalRejectedCount);
  o.close();
}

void writeReport(std::string& out, int indent, const PdfData& d) {
  JsonObjectWriter o(out, indent);
  o.field("categoryName", d.categoryName);
  o.field("isFriction", d.isFriction);
  o.field("powerLoad", d.powerLoad);
  o.field("operatingHubLoad", d.operatingHubLoad);
  o.field("installationHubLoad", d.installationHubLoad);
  o.field("requiredServiceFactor", d.requiredServiceFactor);
  o.field("actualServiceFactor", d.actualServiceFactor);
  o.field("centerDistance", d.centerDistance);
  o.field("noiseLevel", d.noiseLevel);
  o.field("annualEnergy", d.annualEnergy);
  o.field("energyCost", d.energyCost);
  o.field("beltSpeed", d.beltSpeed);
  o.field("beltMass", d.beltMass);
  o.field("pulleySpeeds", pair(d.pulleySpeeds));
  o.field("installationTension", pair(d.installationTension));
  o.field("pulleySizes", pair(d.pulleySizes));
  o.field("tensionForce", pair(d.tensionForce));
  o.field("flangeDiameters", pair(d.flangeDiameters));
  o.field("tensionDeflection", d.tensionDeflection);
  o.field("pulleyWidths", pair(d.pulleyWidths));
  o.field("spanLength", d.spanLength);
  o.field("tensionFrequency", pair(d.tensionFrequency));
  o.field("toothPitch", d.toothPitch);
  o.field("pitchDiameters", pair(d.pitchDiameters));
  o.field("sprocketPartNumbers", pair(d.sprocketPartNumbers));
  o.field("beltPartNumber", d.beltPartNumber);
  o.field("bushingPartNumbers", pair(d.bushingPartNumbers));
  o.field("powerRating", d.powerRating);
  o.field("shaftSizes", pair(d.shaftSizes));
  o.field("pulleyWeights", pair(d.pulleyWeights));
  o.field("centerDistanceAllowances", pair(d.centerDistanceAllowances));
  o.field("sapNumbers",
          ordered::array({d.sapNumbers.item1, d.sapNumbers.item2, d.sapNumbers.item3}));
  o.field("notes", d.notes);
  o.close();
}

void writeError(std::ostream& err, const std::string& message) {
  // Echoed request texts may hold invalid UTF-8; they must not make the error line throw.
  err << json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// What a successful run answers; written once the whole run has succeeded.
struct Response {
  std::vector<SolutionData> rows;
  std::vector<std::string> warnings;
  bool reportAsked = false;
  std::optional<PdfData> report;
};

// The response as dump(2) of the whole object writes it, a row at a time: no tree or text of
// the whole response is held.
void writeResponse(std::ostream& out, const Response& response) {
  std::string text = "{\n  \"rows\": ";
  const std::vector<SolutionData>& rows = response.rows;
  if (rows.empty()) {
    text += "[]";
  } else {
    text += "[\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      text += "    ";
      writeRow(text, 4, rows[i]);
      text += i + 1 < rows.size() ? ",\n" : "\n";
      out << text;
      text.clear();
    }
    text += "  ]";
  }
  text += ",\n  \"counters\": ";
  writeCounters(text, 2);
  text += ",\n  \"warnings\": ";
  appendValue(text, ordered(response.warnings), 2);
  if (response.reportAsked) {
    text += ",\n  \"report\": ";
    if (response.report) {
      writeReport(text, 2, *response.report);
    } else {
      text += "null";
    }
  }
  text += "\n}\n";
  out << text;
}

int runChecked(std::istream& in, Response& response, RunContext& context, Catalogues catalogues) {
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
    rows = session.calculateResult(in, context);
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
                                                    in.syncServiceFactor, context);
    // A rule that rejected the drive's one candidate is named, not left to a bare count.
    if (rows.empty() && existingDriveRejection) warnings.emplace_back(existingDriveRejection);
  }

  std::optional<PdfData> reportData;
  if (request.report) {
    const ReportRequest& report = *request.report;
    if (report.row >= rows.size()) {
      throw RequestError("report.row " + std::to_string(report.row) + " is out of range (" +
                         std::to_string(rows.size()) + " rows)");
    }
    reportData = facade->pdfDataManager.calculatePdfValues(
        session.beltDrive, report.tensioning, report.layout, report.settings, rows[report.row]);
  }

  response.rows = std::move(rows);
  response.warnings = std::move(warnings);
  response.reportAsked = request.report.has_value();
  response.report = std::move(reportData);
  return kOk;
}

int runCaught(std::istream& in, Response& response, RunContext& context, Catalogues catalogues,
              std::string& error) {
  try {
    return runChecked(in, response, context, catalogues);
  } catch (const RequestError& e) {
    error = e.message();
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

int run(std::istream& in, std::ostream& out, std::ostream& err, RunContext& context,
        Catalogues catalogues) {
  // The library's diagnostics are not the driver's output: stderr carries exactly one JSON
  // line on failure and nothing on success. Every library line goes through its sink.
  diagnostics::setSink([](std::string_view) {});
  std::string error;
  Response response;
  const int status = runCaught(in, response, context, catalogues, error);
  diagnostics::setSink({});
  if (status == kOk) {
    writeResponse(out, response);
  } else {
    writeError(err, error);
  }
  return status;
}

}  // namespace quorvane::drive_calc
