#include "quorvane_belt_data/provider/service_factor_provider.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "quorvane_belt_data/provider/asset_reader.h"

namespace quorvane {

namespace {

// Drivers in dialog order; the first six are category 1, the rest category 2.
constexpr std::array<const char*, 20> kDriverNames = {
    "DriveR- AC Normal Torque",
    "DriveR- AC Squirrel Cage",
    "DriveR- AC Synchronous Inverters Soft starts",
    "AC Split Phase",
    "DC Shunt Wound",
    "Internal Combustion Engines over 600 rev/min",
    "AC Hi -Torque",
    "AC Hi -Slip",
    "AC Repulsion-Induction",
    "AC Single Phase Series Wound",
    "AC Slip Ring",
    "DC Compound Wound",
    "DC Series Wound",
    "Single Cylinder Engines",
    "Internal Combustion Engines under 600 rev/min",
    "Line shafts",
    "Brakes",
    "Clutches",
    "Direct on line starting",
    "Gear Reducer",
};
constexpr std::size_t kNormalTorqueDrivers = 6;
constexpr const char* kGearReducer = "Gear Reducer";

// Driven machines in dialog order; the category of each is its position, counted from 1.
constexpr std::array<const char*, 54> kDrivenNames = {
    "ACHE Fan Drive",
    "Agitator: Liquid",
    "Agitator: Semi Liquid",
    "Bakery Machinery: Dough Mixers",
    "Brick & Clay Machinery: Augers, Granulators, Mixers",
    "Brick & Clay Machinery: Pug Mills",
    "Centrifuges",
    "Chokable Equipment: All Types",
    "Compressors: Centrifugal",
    "Compressor: Reciprocating",
    "Conveyors: Apron, Bucket, Elevator, Pan",
    "Conveyors: Heavy Duty Belt",
    "Conveyors: Flight, Screw",
    "Conveyors: Light Package Belt",
    "Dispensing and Display Equipment",
    "Elevators",
    "Exciters",
    "Fans & Blowers: Centrifugal, Induced Draft Exhausters < 10 Hp",
    "Fans & Blowers: Mine Fans, Propeller, Positive Displacement Blowers",
    "Generators",
    "Hammer Mills",
    "Hoists",
    "Instrumentation",
    "Laundry Machinery: Extractors, Washers",
    "Laundry Machinery: General",
    "Line Shafts",
    "Machine Tools: Boring Mill, Grinder, Milling Machine, Shaper, Shears",
    "Machine Tools: Drill Press, Lathes, Screw Machine",
    "Measuring Devices",
    "Medical Equipment",
    "Mills: Ball, Rod, Pebble etc",
    "Mixer: Liquid",
    "Mixer: Semi Liquid",
    "Office Equipment",
    "Paper Machinery: Agitators, Calenders, Driers",
    "Paper Machinery: Beaters, Jordans, Mash Pumps",
    "Paper Machinery: Pulpers",
    "Printing Machinery: Linotype Machines, Cutters, Folders",
    "Printing Machinery: All Presses",
    "Projection Equipment",
    "Pumps: Centrifugal, Gear",
    "Pumps: Rotary, Positive Displacement, Slush",
    "Pumps: Piston (Reciprocating)",
    "Rock Crushers",
    "Rubber Plant Machinery: Calenders, Extruders, Mills",
    "Saw Mill Machinery",
    "Screens: Drum, Conical",
    "Screens: Vibrating (cam), Shaker",
    "Sewing Machines",
    "Sweepers",
    "Textile Machinery: Reel, Warper",
    "Textile Machinery: Loom, Spinning Frame, Twister",
    "Woodworking Machinery: Band Saw, Drill Press, Lathe",
    "Woodworking Machinery: Circular Saw, Jointer, Planer",
};

ServiceFactorDriveData machine(const char* name, int category, bool isGearReducer) {
  return ServiceFactorDriveData{name, name, category, isGearReducer};
}

}  // namespace

ServiceFactorProvider::ServiceFactorProvider() : ServiceFactorProvider(AssetReader::loadString) {}

ServiceFactorProvider::ServiceFactorProvider(AssetLoader assetLoader)
    : _assetLoader(std::move(assetLoader)) {
  driveRList.reserve(kDriverNames.size());
  for (std::size_t i = 0; i < kDriverNames.size(); ++i) {
    const std::string_view name = kDriverNames[i];
    driveRList.push_back(
        machine(kDriverNames[i], i < kNormalTorqueDrivers ? 1 : 2, name == kGearReducer));
  }
  driveNList.reserve(kDrivenNames.size());
  for (std::size_t i = 0; i < kDrivenNames.size(); ++i) {
    driveNList.push_back(machine(kDrivenNames[i], static_cast<int>(i + 1), false));
  }
}

void ServiceFactorProvider::loadServiceFactorData() {
  const std::string text = _assetLoader(kAssetKey);
  const nlohmann::json document = nlohmann::json::parse(text);
  if (!document.is_object()) {
    throw ServiceFactorTypeError("service factor file is not a JSON object");
  }
  const auto rows = document.find("data");
  if (rows == document.end() || rows->is_null()) return;
  if (!rows->is_array()) {
    throw ServiceFactorTypeError("service factor \"data\" is not an array");
  }
  std::vector<ServiceFactorMapData> loaded;
  loaded.reserve(rows->size());
  for (const nlohmann::json& row : *rows) loaded.push_back(ServiceFactorMapData::fromJson(row));
  data = std::move(loaded);
}

}  // namespace quorvane
