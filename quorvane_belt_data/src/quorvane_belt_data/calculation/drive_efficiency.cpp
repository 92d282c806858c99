#include "quorvane_belt_data/calculation/drive_efficiency.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvane::BeltDriveUtils {

namespace {

// 0.0167 per inch of the smaller pulley's diameter.
constexpr double kSyncSlopePerMm = 0.0006574803;
// From this diameter on the synchronous efficiency is capped.
constexpr double kSyncCapDiameter = 127;
// Loss at no load, falling linearly to none at the rated power.
constexpr double kSyncPartLoadLoss = 0.01;

struct SyncGroup {
  double cap;
  double intercept;
};
constexpr SyncGroup kSync98{0.98, 0.8967};
constexpr SyncGroup kSync97{0.97, 0.8867};

struct SyncSection {
  int code;
  const SyncGroup* group;
};

constexpr SyncSection kSyncSections[] = {
    {133, &kSync98},  // Zentor XL
    {134, &kSync98},  // Zentor L
    {135, &kSync98},  // Zentor H
    {136, &kSync97},  // Zentor XH
    {137, &kSync97},  // Zentor XXH
    {138, &kSync98},  // Talvyn 5M
    {139, &kSync98},  // Talvyn 8M
    {140, &kSync97},  // Talvyn 14M
    {141, &kSync97},  // Talvyn 20M
    {142, &kSync98},  // Morvath 8M
    {143, &kSync97},  // Morvath 14M
    {144, &kSync98},  // Quessar 8M
    {145, &kSync97},  // Quessar 14M
    {146, &kSync98},  // Brenzo 8XVP
    {147, &kSync97},  // Brenzo 14XVP
    {155, &kSync98},  // Lumeth C8M
    {156, &kSync98},  // Lumeth C14M
};

// Cubic in the smaller pulley's diameter, flat from `capDiameter` on; c0 is per section.
struct Family {
  double c3;
  double c2;
  double c1;
  double capDiameter;
};
constexpr Family kFamilyA{3.112211e-08, -1.776304e-05, 0.003411417, 203.2};
constexpr Family kFamilyB{6.041351e-08, -3.261207e-05, 0.005913386, 177.8};
constexpr Family kFamilyC{5.675208e-08, -4.012958e-05, 0.009458661, 254};
constexpr Family kFamilyD{4.271662e-08, -4.557009e-05, 0.01623622, 381};
constexpr Family kFamily3V{4.210638e-08, -2.476905e-05, 0.004811417, 177.8};
constexpr Family kFamily5V{9.153562e-08, -4.88251e-05, 0.008779528, 177.8};

struct FrictionSection {
  int code;
  const Family* family;
  double c0;
};

constexpr FrictionSection kFrictionSections[] = {
    {1, &kFamilyA, 0.70177},      // Dravik A (fallback type)
    {101, &kFamilyA, 0.70177},    // classical A
    {102, &kFamilyB, 0.55219},    // classical B
    {103, &kFamilyC, 0.15974},    // classical C
    {104, &kFamilyD, -1.03692},   // classical D
    {105, &kFamilyA, 0.70427},    // classical AX
    {106, &kFamilyB, 0.55469},    // classical BX
    {107, &kFamilyC, 0.16224},    // classical CX
    {109, &kFamily3V, 0.615193},  // wedge 3V
    {110, &kFamily5V, 0.3762},    // wedge 5V
    {111, &kFamilyD, -1.03309},   // wedge 8V
    {112, &kFamily3V, 0.617693},  // wedge 3VX
    {113, &kFamily5V, 0.3787},    // wedge 5VX
    {114, &kFamily3V, 0.615193},  // Kaldren 3V
    {115, &kFamily3V, 0.617693},  // Kaldren 3VX
    {116, &kFamily5V, 0.3762},    // Kaldren 5V
    {117, &kFamily5V, 0.3787},    // Kaldren 5VX
    {118, &kFamilyD, -1.03309},   // Kaldren 8V
    {119, &kFamilyB, 0.55219},    // Kaldren B
    {120, &kFamilyB, 0.55469},    // Kaldren BX
    {121, &kFamilyC, 0.15974},    // Kaldren C
    {122, &kFamilyC, 0.16224},    // Kaldren CX
    {123, &kFamilyD, -1.03692},   // Kaldren D
    {124, &kFamily5V, 0.3787},    // Kaldren 5VF
    {125, &kFamilyD, -1.03059},   // Kaldren 8VF
    {126, &kFamilyB, 0.55299},    // Olvend SPA
    {127, &kFamily5V, 0.3762},    // Olvend SPB
    {128, &kFamilyD, -1.02849},   // Olvend SPC
    {129, &kFamily3V, 0.617693},  // Olvend XPZ
    {130, &kFamilyB, 0.55299},    // Olvend XPA
    {131, &kFamily5V, 0.3787},    // Olvend XPB
    {132, &kFamilyD, -1.02849},   // Olvend XPC
    {148, &kFamily3V, 0.615193},  // wedge QZT 3V
    {149, &kFamily5V, 0.3762},    // wedge QZT 5V
    {150, &kFamilyD, -1.03309},   // wedge QZT 8V
    {151, &kFamily3V, 0.62089},   // Ostrel PJ
    {152, &kFamily3V, 0.62089},   // Ostrel PK
    {153, &kFamilyB, 0.55469},    // Ostrel PL
    {154, &kFamilyC, 0.16224},    // Ostrel PM
};

// Each code's section in the tables above, found by indexing: every result row asks.
struct SectionModel {
  const SyncSection* sync = nullptr;
  const FrictionSection* friction = nullptr;
};
constexpr std::size_t kCodeLimit = 160;  // above every code of the tables
constexpr std::array<SectionModel, kCodeLimit> kModelByCode = [] {
  std::array<SectionModel, kCodeLimit> models{};
  for (const SyncSection& s : kSyncSections) {
    SectionModel& model = models[static_cast<std::size_t>(s.code)];
    if (!model.sync) model.sync = &s;
  }
  for (const FrictionSection& s : kFrictionSections) {
    SectionModel& model = models[static_cast<std::size_t>(s.code)];
    if (!model.sync && !model.friction) model.friction = &s;
  }
  return models;
}();

}  // namespace

double getEfficiency(const BeltDriveType& type, double diameter, double power, double ratedPower) {
  const SectionModel model = static_cast<unsigned>(type.code) < kCodeLimit
                                 ? kModelByCode[static_cast<std::size_t>(type.code)]
                                 : SectionModel{};
  if (const SyncSection* s = model.sync) {
    const double base = diameter >= kSyncCapDiameter
                            ? s->group->cap
                            : s->group->intercept + kSyncSlopePerMm * diameter;
    // Without a positive rating the load ratio is undefined; the base keeps the result finite.
    if (!(ratedPower > 0)) return base;
    return base - kSyncPartLoadLoss * (1 - power / ratedPower);
  }
  if (const FrictionSection* s = model.friction) {
    const Family& f = *s->family;
    const double x = std::min(diameter, f.capDiameter);
    return f.c3 * x * x * x + f.c2 * x * x + f.c1 * x + s->c0;
  }
  // Classical Z and wedge Z carry no model.
  return 1;
}

}  // namespace quorvane::BeltDriveUtils
