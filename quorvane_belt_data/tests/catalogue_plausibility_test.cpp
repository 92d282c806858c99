// Plausibility of the sample catalogues as an engineer would judge them: every section of every
// line can build the common ratios, its stock lengths leave rows at the default travel, its
// tensioning modulus gives deflection forces near the rule of thumb, and its ratings rise with
// pitch, width, diameter and speed. One table per rule, each run over every section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/float_values.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using test_values::kNaN;
using test_values::kPi;

double number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return (text.empty() || end != text.c_str() + text.size()) ? kNaN : value;
}
double number(const std::optional<std::string>& text) {
  return text ? number(*text) : kNaN;
}
double first(const TextList& list) {
  return list.empty() ? kNaN : number(list.front());
}

enum class Kind { vBelt, ribbed, sync };

// The synchronous lines differ in their rating formula and in the column the tensioning reads
// its stretch modulus from.
enum class SyncLine { talvyn, morvath, zentor, quessar, brenzo, lumeth };

struct Line {
  std::string name;
  Kind kind;
  SyncLine sync = SyncLine::talvyn;
  std::shared_ptr<const BaseBeltData> data;
};

class CataloguePlausibility : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BeltDataProvider::instance().resetForTests();
    test_support::loadSampleCatalogues();
    const BeltDataProvider& p = BeltDataProvider::instance();
    lines_ = {{"Dravik", Kind::vBelt, SyncLine::talvyn, p.getDravikData()},
              {"Ostrel", Kind::ribbed, SyncLine::talvyn, p.getOstrelData()},
              {"Talvyn", Kind::sync, SyncLine::talvyn, p.getTalvynData()},
              {"Morvath", Kind::sync, SyncLine::morvath, p.getMorvathData()},
              {"Zentor", Kind::sync, SyncLine::zentor, p.getZentorData()},
              {"Quessar", Kind::sync, SyncLine::quessar, p.getQuessarData()},
              {"Brenzo", Kind::sync, SyncLine::brenzo, p.getBrenzoData()},
              {"Lumeth", Kind::sync, SyncLine::lumeth, p.getLumethData()}};
  }
  static void TearDownTestSuite() {
    lines_.clear();
    BeltDataProvider::instance().resetForTests();
  }

  static std::vector<std::string> sections(const Line& line) {
    std::vector<std::string> out;
    for (const auto& row : line.data->basicSectionData) out.push_back(row.section.value_or(""));
    return out;
  }

  static inline std::vector<Line> lines_;
};

template <class Row>
std::vector<const Row*> rowsOf(const std::vector<Row>& rows, const std::string& section) {
  std::vector<const Row*> out;
  for (const Row& row : rows) {
    if (row.section.value_or("") == section) out.push_back(&row);
  }
  return out;
}

// Pulley sizes of a section: tooth counts of a synchronous section, datum diameters otherwise.
std::vector<double> pulleySizes(const Line& line, const std::string& section) {
  std::vector<double> out;
  for (const auto* row : rowsOf(line.data->recommendedPulleyDiameters, section)) {
    out.push_back(number(line.kind == Kind::sync ? row->numberOfTeeth : row->datumDiameter));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<double> stockLengths(const Line& line, const std::string& section) {
  std::vector<double> out;
  for (const auto* row : rowsOf(line.data->standardStockSizes, section)) {
    out.push_back(number(line.kind == Kind::sync ? row->pitchLength : row->datumLength));
  }
  std::sort(out.begin(), out.end());
  return out;
}

double pitchOf(const Line& line, const std::string& section) {
  const auto rows = rowsOf(line.data->basicSectionData, section);
  return rows.empty() ? kNaN : number(rows.front()->pitch);
}

double maxBeltSpeed(const Line& line, const std::string& section) {
  const auto rows = rowsOf(line.data->maximumBeltSpeed, section);
  return rows.empty() ? kNaN : number(rows.front()->maximumBeltSpeed);
}

std::vector<double> widths(const Line& line, const std::string& section) {
  std::vector<double> out;
  for (const auto* row : rowsOf(line.data->standardPulleyDimensions, section)) {
    for (const std::string& w : row->beltWidth) out.push_back(number(w));
  }
  return out;
}

// Installation allowance (for a synchronous line the usual case of one flanged sprocket) and
// take-up allowance for a belt of `length`.
struct Allowance {
  double installation = kNaN;
  double takeUp = kNaN;
};
Allowance allowanceFor(const Line& line, const std::string& section, double length) {
  for (const auto* row : rowsOf(line.data->centreDistanceAllowances, section)) {
    const double upTo =
        number(line.kind == Kind::sync ? row->upToPitchLength : row->upToDatumLength);
    if (length > upTo) continue;
    const double installation =
        line.kind == Kind::sync ? number(row->minSlackOffOneNotFlanged) : number(row->minSlackOff);
    return {installation, number(row->minTakeUp)};
  }
  return {};
}

// Rating (kW) of one belt, one rib or, for a synchronous section, the belt of `width` mm, on a
// small pulley of pitch or datum diameter d at n rpm; base formulas without the correction
// factors for teeth in mesh and length.
double rating(const Line& line, const std::string& section, double d, double n, double width) {
  const auto rows = rowsOf(line.data->powerRatingConstants, section);
  if (rows.empty()) return kNaN;
  const PowerRatingConstant& k = *rows.front();
  if (line.kind != Kind::sync) {
    const FrictionMath::RatingConstants c{number(k.k1), number(k.k2), number(k.k3),
                                          number(k.k4), number(k.k5), number(k.k6)};
    const auto base = rowsOf(*line.data->baseBeltLength, section);
    const double baseLength = base.empty() ? kNaN : number(base.front()->baseBeltLength);
    return FrictionMath::beltRating(c, n, d, baseLength, baseLength, 1, 180);
  }
  const double pitch = pitchOf(line, section);
  const double teeth = d * kPi / pitch;
  const double v = kPi * d * n / 60000;
  switch (line.sync) {
    case SyncLine::talvyn: {
      const std::map<std::string, SyncEngineMath::TalvynSection> sectionOf{
          {"5M", SyncEngineMath::TalvynSection::m5},
          {"8M", SyncEngineMath::TalvynSection::m8},
          {"14M", SyncEngineMath::TalvynSection::m14},
          {"20M", SyncEngineMath::TalvynSection::m20}};
      SyncEngineMath::Talvyn20MCoefficients c{};
      const std::size_t set = teeth <= number(k.numberOfTeeth) ? 0 : 1;
      const TextList* lists[] = {&k.a, &k.b, &k.c, &k.d, &k.e, &k.f,
                                 &k.g, &k.h, &k.x, &k.j, &k.k, &k.l};
      for (std::size_t i = 0; i < c.size(); ++i) {
        c[i] = set < lists[i]->size() ? number((*lists[i])[set]) : 0;
      }
      const auto s = sectionOf.at(section);
      const double base = SyncEngineMath::talvynBaseRating(s, teeth, n, v, d, c);
      return SyncEngineMath::talvynPowerForWidth(s, base, width, number(k.bw), number(k.exponent));
    }
    case SyncLine::morvath: {
      SyncEngineMath::MorvathConstants c;
      c.w = number(k.w);
      c.a = first(k.a);
      c.b = first(k.b);
      c.c = first(k.c);
      c.d = first(k.d);
      c.e = first(k.e);
      c.f = first(k.f);
      c.k = first(k.k);
      c.n = number(k.n);
      return SyncEngineMath::morvathPowerForWidth(SyncEngineMath::morvathBaseRating(c, teeth, n, v),
                                                  width, c);
    }
    case SyncLine::zentor:
      return SyncEngineMath::zentorPowerForWidth(
          SyncEngineMath::zentorBaseRating(first(k.a), first(k.b), first(k.c), d, n), width,
          number(k.bw));
    case SyncLine::quessar: {
      SecondShapeMath::QuessarConstants c;
      c.w = number(k.w);
      c.bw = number(k.bw);
      c.mt = number(k.mt);
      c.a = first(k.a);
      c.b = first(k.b);
      c.c = first(k.c);
      c.d = first(k.d);
      c.e = first(k.e);
      return SecondShapeMath::powerForWidth(SecondShapeMath::quessarBaseRating(c, teeth, n, v),
                                            width, c.bw);
    }
    case SyncLine::brenzo: {
      SecondShapeMath::BrenzoConstants c;
      c.w = number(k.w);
      c.tw1 = number(k.tw1);
      c.a = first(k.a);
      c.b = first(k.b);
      c.c = first(k.c);
      c.d = first(k.d);
      c.e = first(k.e);
      c.f = first(k.f);
      return SecondShapeMath::powerForWidth(SecondShapeMath::brenzoBaseRating(c, teeth, n, d, v),
                                            width, c.tw1);
    }
    case SyncLine::lumeth: {
      SecondShapeMath::LumethConstants c;
      c.lkf = number(k.lkf);
      c.tw1 = number(k.tw1);
      c.a = first(k.a);
      c.b = first(k.b);
      c.c = first(k.c);
      return SecondShapeMath::powerForWidth(SecondShapeMath::lumethBaseRating(c, teeth, n), width,
                                            c.tw1);
    }
  }
  return kNaN;
}

// Pitch (or datum) diameter of a pulley size as pulleySizes lists it.
double diameterOf(const Line& line, const std::string& section, double size) {
  return line.kind == Kind::sync ? size * pitchOf(line, section) / kPi : size;
}

// Belt speeds above about 30 m/s are where the centrifugal tension makes a real rating fall.
double ratedSpeedLimit(const Line& line, const std::string& section) {
  return std::min(30.0, maxBeltSpeed(line, section));
}

TEST_F(CataloguePlausibility, PulleySizesBuildTheCommonRatiosWithinThreePercent) {
  const std::vector<double> ratios{1.0, 1.25, 4.0 / 3.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::vector<double> sizes = pulleySizes(line, section);
      ASSERT_FALSE(sizes.empty()) << line.name << " " << section;
      for (const double ratio : ratios) {
        bool found = false;
        for (const double small : sizes) {
          for (const double large : sizes) {
            found = found || (large >= small && std::fabs(large / small / ratio - 1) <= 0.03);
          }
        }
        EXPECT_TRUE(found) << line.name << " " << section << " cannot build " << ratio << ":1";
      }
    }
  }
}

TEST_F(CataloguePlausibility, PulleyProgrammesStartAtTheSectionsUsualMinimum) {
  // Smallest datum diameter (mm) of a friction section, smallest tooth count of a synchronous
  // one, as published programmes list them; cogged and raw-edge sections bend round smaller
  // sheaves than their wrapped sections. The programme starts there: nothing below, and the
  // first sheave within one R40 step above, the first sprocket at that tooth count.
  const std::map<std::string, std::map<std::string, double>> minimum{
      {"Dravik",
       {{"A", 75},        {"B", 125},      {"C", 200},       {"D", 355},       {"AX", 63},
        {"BX", 100},      {"CX", 170},     {"3V", 67},       {"5V", 180},      {"8V", 315},
        {"3VX", 56},      {"5VX", 112},    {"3V-KCB", 67},   {"3VX-KCB", 56},  {"5V-KCB", 180},
        {"5VX-KCB", 112}, {"8V-KCB", 315}, {"B-KCB", 125},   {"BX-KCB", 100},  {"C-KCB", 200},
        {"CX-KCB", 170},  {"D-KCB", 355},  {"5VF-KCB", 180}, {"8VF-KCB", 315}, {"SPA", 90},
        {"SPB", 140},     {"SPC", 224},    {"XPZ", 56},      {"XPA", 71},      {"XPB", 112},
        {"XPC", 180},     {"3VT", 67},     {"5VT", 180},     {"8VT", 315}}},
      {"Ostrel", {{"PJ", 20}, {"PK", 45}, {"PL", 75}, {"PM", 180}}},
      {"Talvyn", {{"5M", 14}, {"8M", 22}, {"14M", 28}, {"20M", 34}}},
      {"Morvath", {{"8M", 22}, {"14M", 28}}},
      {"Zentor", {{"XL", 10}, {"L", 12}, {"H", 14}, {"XH", 18}, {"XXH", 18}}},
      {"Quessar", {{"8M", 22}, {"14M", 28}}},
      {"Brenzo", {{"8XVP", 22}, {"14XVP", 28}}},
      {"Lumeth", {{"C8M", 22}, {"C14M", 28}}}};
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::string where = line.name + " " + section;
      const auto& ofLine = minimum.at(line.name);
      const auto found = ofLine.find(section);
      ASSERT_NE(found, ofLine.end()) << where << " has no minimum in this table";
      const double smallest = pulleySizes(line, section).front();
      EXPECT_GE(smallest, found->second) << where;
      EXPECT_LE(smallest, line.kind == Kind::sync ? found->second : found->second * 1.07) << where;
    }
  }
}

TEST_F(CataloguePlausibility, PulleyProgrammesAreDense) {
  // The step between neighbouring sizes: at most one tooth up to 40 teeth on a synchronous
  // line, at most one R40 step (about 6 %, 7 % where the series rounds) between sheaves.
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::vector<double> sizes = pulleySizes(line, section);
      for (std::size_t i = 1; i < sizes.size(); ++i) {
        if (line.kind == Kind::sync) {
          if (sizes[i] <= 40) {
            EXPECT_EQ(sizes[i] - sizes[i - 1], 1) << line.name << " " << section;
          }
        } else {
          EXPECT_LE(sizes[i] / sizes[i - 1], 1.08)
              << line.name << " " << section << " " << sizes[i - 1] << " to " << sizes[i];
        }
      }
    }
  }
}

TEST_F(CataloguePlausibility, StockLengthsAndAllowancesLeaveRowsAtTheDefaultTravel) {
  // With 65 mm of installation and 65 mm of take-up travel, the room left after the allowances
  // must reach the next stock length, for every belt up to 3 m.
  constexpr double kTravel = 65;
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::vector<double> lengths = stockLengths(line, section);
      ASSERT_GE(lengths.size(), 2u) << line.name << " " << section;
      for (std::size_t i = 0; i + 1 < lengths.size() && lengths[i] <= 3000; ++i) {
        const Allowance a = allowanceFor(line, section, lengths[i]);
        const std::string where =
            line.name + " " + section + " at " + std::to_string(lengths[i]) + " mm";
        ASSERT_FALSE(std::isnan(a.installation) || std::isnan(a.takeUp)) << where;
        EXPECT_LE(a.installation, kTravel) << where;
        EXPECT_LE(a.takeUp, kTravel) << where;
        const double room = (kTravel - a.installation) + (kTravel - a.takeUp);
        EXPECT_LE((lengths[i + 1] - lengths[i]) / 2, room) << where;
      }
    }
  }
}

TEST_F(CataloguePlausibility, StockLengthsServeShortAndLongDrives) {
  // Short: the sections of small drives (smallest pulley up to 50 mm) have a belt for a 1:2
  // drive on that pulley at 150 mm centres. Long: each section's stock lengths reach as far as
  // published programmes list them (mm of datum or pitch length).
  const std::map<std::string, double> longest{
      {"Dravik A", 4600},     {"Dravik B", 7600},    {"Dravik C", 10700},   {"Dravik D", 16800},
      {"Dravik 3V", 3550},    {"Dravik 5V", 9000},   {"Dravik 8V", 14200},  {"Dravik SPA", 4500},
      {"Dravik SPB", 8000},   {"Dravik SPC", 12500}, {"Ostrel PJ", 2500},   {"Ostrel PK", 3000},
      {"Ostrel PL", 6000},    {"Ostrel PM", 15000},  {"Talvyn 5M", 2500},   {"Talvyn 8M", 4400},
      {"Talvyn 14M", 6860},   {"Talvyn 20M", 6600},  {"Morvath 8M", 4400},  {"Morvath 14M", 6860},
      {"Zentor XL", 1000},    {"Zentor L", 2250},    {"Zentor H", 4300},    {"Zentor XH", 4445},
      {"Zentor XXH", 4550},   {"Quessar 8M", 4400},  {"Quessar 14M", 6850}, {"Brenzo 8XVP", 4400},
      {"Brenzo 14XVP", 6850}, {"Lumeth C8M", 4400},  {"Lumeth C14M", 6850}};
  auto openLength = [](double centre, double d, double D) {
    const double e = (D - d) / 2;
    return 2 * std::sqrt(centre * centre - e * e) + kPi * (d + D) / 2 +
           (D - d) * std::asin(e / centre);
  };
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::string where = line.name + " " + section;
      const std::vector<double> lengths = stockLengths(line, section);
      const double d = diameterOf(line, section, pulleySizes(line, section).front());
      if (d <= 50) {
        EXPECT_LE(lengths.front(), openLength(150, d, 2 * d)) << where;
      }
      const auto published = longest.find(where);
      if (published != longest.end()) {
        EXPECT_GE(lengths.back(), published->second) << where;
      }
    }
  }
}

TEST_F(CataloguePlausibility, AllowancesHaveThePublishedMagnitudes) {
  // A V-belt of about 1 m: about 15-25 mm installation (up to 45 for the heavy sections) and
  // 25-35 mm take-up; allowances grow with the length; synchronous belts need a few mm.
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::string where = line.name + " " + section;
      const double shortest = stockLengths(line, section).front();
      double lastTakeUp = 0;
      for (const auto* row : rowsOf(line.data->centreDistanceAllowances, section)) {
        const double takeUp = number(row->minTakeUp);
        EXPECT_GE(takeUp, lastTakeUp) << where;
        lastTakeUp = takeUp;
      }
      const Allowance a = allowanceFor(line, section, std::max(1000.0, shortest));
      if (line.kind == Kind::vBelt && shortest <= 1000) {
        EXPECT_GE(a.installation, 15) << where;
        EXPECT_LE(a.installation, 35) << where;
        EXPECT_GE(a.takeUp, 20) << where;
        EXPECT_LE(a.takeUp, 35) << where;
      }
      if (line.kind == Kind::sync) {
        const double plain =
            number(rowsOf(line.data->centreDistanceAllowances, section).front()->minSlackOff);
        EXPECT_LE(plain, 10) << where;
        EXPECT_LE(a.takeUp, 10) << where;
      }
    }
  }
}

TEST_F(CataloguePlausibility, StockLengthStepsAreRealistic) {
  // 25-50 mm steps over the usual range of V and ribbed belts; synchronous belts step by a few
  // teeth. Longer belts step more coarsely.
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::vector<double> lengths = stockLengths(line, section);
      const double pitch = pitchOf(line, section);
      for (std::size_t i = 1; i < lengths.size(); ++i) {
        const double step = lengths[i] - lengths[i - 1];
        const std::string where =
            line.name + " " + section + " after " + std::to_string(lengths[i - 1]);
        EXPECT_GT(step, 0) << where;
        if (line.kind == Kind::sync) {
          const double teeth = step / pitch;
          EXPECT_NEAR(teeth, std::round(teeth), 1e-6) << where;
          if (lengths[i - 1] < 2000) {
            EXPECT_TRUE(teeth <= 5 || step <= 50) << where << ": " << teeth << " teeth";
          }
        } else if (lengths[i - 1] < 3000) {
          EXPECT_LE(step, 52) << where;
        }
      }
    }
  }
}

TEST_F(CataloguePlausibility, DeflectionForceIsNearTheRuleOfThumb) {
  // A belt carrying a quarter of its rating at 1460 rpm on a mid-range pulley: the force that
  // deflects its span by 1/64 of the span should be near a sixteenth of the static tension.
  // The stretch term grows with span / length, at most 1/2 for any two-pulley drive.
  constexpr double kSpanOverLength = 0.5;
  constexpr double kRpm = 1460;
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const auto basic = rowsOf(line.data->basicSectionData, section);
      ASSERT_FALSE(basic.empty());
      const BasicSectionDatum& b = *basic.front();
      const std::vector<double> sizes = pulleySizes(line, section);
      double d = diameterOf(line, section, sizes[sizes.size() / 3]);
      while (kPi * d * kRpm / 60000 > ratedSpeedLimit(line, section)) d *= 0.8;
      const double v = kPi * d * kRpm / 60000;
      double width = 1;
      double modulus = 0;
      double mass = 0;
      double ratio = 5;  // tension ratio of a friction belt at 180 degrees of wrap
      if (line.kind == Kind::sync) {
        width = widths(line, section).front();
        ratio = 15;
        mass = number(b.massPerWidthAndLength) * width;
        const std::map<SyncLine, std::optional<std::string> BasicSectionDatum::*> column{
            {SyncLine::talvyn, &BasicSectionDatum::beltModulusFactor},
            {SyncLine::zentor, &BasicSectionDatum::extraColumnName1},
            {SyncLine::morvath, &BasicSectionDatum::beltModulusFactorPerMm},
            {SyncLine::quessar, &BasicSectionDatum::beltModulusFactorPerMm},
            {SyncLine::brenzo, &BasicSectionDatum::beltModulusFactorPerMm},
            {SyncLine::lumeth, &BasicSectionDatum::beltModulusFactorPerMm}};
        modulus = number(b.*column.at(line.sync)) * width;
      } else if (line.kind == Kind::ribbed) {
        modulus = number(b.beltModulusFactorPerRib);
        mass = number(b.massPerRibLength);
      } else {
        modulus = number(b.beltModulusFactorN);
        mass = number(b.massPerBeltLength);
      }
      const double power = rating(line, section, d, kRpm, width) / 4;
      const double pull = power * 1000 / v;
      const double q = ratio / (ratio - 1);
      const double tension = pull * (2 * q - 1) / 2 + mass * v * v;
      const double force = (tension + modulus * kSpanOverLength) / 16.00781;
      const std::string where = line.name + " " + section + " on " + std::to_string(d) +
                                " mm: tension " + std::to_string(tension) + " N";
      ASSERT_GT(tension, 0) << where;
      EXPECT_LE(force / (tension / 16), 1.5) << where;
      EXPECT_GE(force / (tension / 16), 1 / 1.5) << where;
    }
  }
}

TEST_F(CataloguePlausibility, RatingsRiseWithDiameterSpeedAndWidth) {
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const double limit = ratedSpeedLimit(line, section);
      const std::vector<double> sizes = pulleySizes(line, section);
      const std::vector<double> ws =
          line.kind == Kind::sync ? widths(line, section) : std::vector<double>{1};
      const double w = ws[ws.size() / 2];
      // Diameter, at the usual motor speeds.
      for (const double n : {730.0, 970.0, 1460.0, 2920.0}) {
        double last = 0;
        for (const double size : sizes) {
          const double d = diameterOf(line, section, size);
          if (kPi * d * n / 60000 > limit) break;
          const double r = rating(line, section, d, n, w);
          EXPECT_GT(r, last) << line.name << " " << section << " d " << d << " at " << n;
          last = r;
        }
      }
      // Speed, on every listed pulley.
      for (const double size : sizes) {
        const double d = diameterOf(line, section, size);
        double last = 0;
        for (double n = 100; n <= 3600 && kPi * d * n / 60000 <= limit; n += 100) {
          const double r = rating(line, section, d, n, w);
          EXPECT_GT(r, last) << line.name << " " << section << " d " << d << " at " << n;
          last = r;
        }
      }
      // Width, on a mid-range pulley at 1460 rpm.
      const double d = diameterOf(line, section, sizes[sizes.size() / 3]);
      double last = 0;
      for (const double width : ws) {
        const double r = rating(line, section, d, 1460, width);
        EXPECT_GT(r, last) << line.name << " " << section << " width " << width;
        last = r;
      }
    }
  }
}

TEST_F(CataloguePlausibility, RatingsHaveThePublishedMagnitudes) {
  // One belt (one rib; a synchronous belt of the given width) on its base length, 1:1, 180
  // degrees, within 15 % of the magnitude published tables of its kind give: classical, wedge
  // and narrow metric sections, their cogged, raw-edge, banded and premium variants, ribbed
  // sections per rib, inch-pitch belts at (allowable tension - m v^2) v. The metric synchronous
  // lines are compared with one another below.
  struct Case {
    std::string line, section;
    double size;  // datum diameter in mm, or teeth
    double rpm;
    double width;  // mm, synchronous only
    double kW;
  };
  const std::vector<Case> cases{
      {"Dravik", "A", 100, 1450, 0, 1.5},        {"Dravik", "B", 160, 1450, 0, 3.8},
      {"Dravik", "C", 250, 1450, 0, 8.8},        {"Dravik", "D", 400, 970, 0, 18},
      {"Dravik", "AX", 100, 1450, 0, 1.85},      {"Dravik", "BX", 160, 1450, 0, 4.7},
      {"Dravik", "CX", 250, 1450, 0, 11},        {"Dravik", "3V", 100, 1450, 0, 2.4},
      {"Dravik", "5V", 200, 1450, 0, 11},        {"Dravik", "8V", 400, 970, 0, 36},
      {"Dravik", "3VX", 100, 1450, 0, 3.0},      {"Dravik", "5VX", 200, 1450, 0, 13.5},
      {"Dravik", "B-KCB", 160, 1450, 0, 3.8},    {"Dravik", "BX-KCB", 160, 1450, 0, 4.7},
      {"Dravik", "C-KCB", 250, 1450, 0, 8.8},    {"Dravik", "CX-KCB", 250, 1450, 0, 11},
      {"Dravik", "D-KCB", 400, 970, 0, 18},      {"Dravik", "3V-KCB", 100, 1450, 0, 2.4},
      {"Dravik", "3VX-KCB", 100, 1450, 0, 3.0},  {"Dravik", "5V-KCB", 200, 1450, 0, 11},
      {"Dravik", "5VX-KCB", 200, 1450, 0, 13.5}, {"Dravik", "8V-KCB", 400, 970, 0, 36},
      {"Dravik", "5VF-KCB", 200, 1450, 0, 12.5}, {"Dravik", "8VF-KCB", 400, 970, 0, 41},
      {"Dravik", "SPA", 160, 1450, 0, 5.8},      {"Dravik", "SPB", 212, 1450, 0, 11.8},
      {"Dravik", "SPC", 315, 1450, 0, 26},       {"Dravik", "XPZ", 100, 1450, 0, 2.9},
      {"Dravik", "XPA", 160, 1450, 0, 7.0},      {"Dravik", "XPB", 212, 1450, 0, 14},
      {"Dravik", "XPC", 315, 1450, 0, 31},       {"Dravik", "3VT", 100, 1450, 0, 2.7},
      {"Dravik", "5VT", 200, 1450, 0, 12.3},     {"Dravik", "8VT", 400, 970, 0, 40},
      {"Ostrel", "PJ", 50, 2900, 0, 0.22},       {"Ostrel", "PK", 100, 1450, 0, 0.55},
      {"Ostrel", "PL", 150, 1450, 0, 1.6},       {"Ostrel", "PM", 300, 980, 0, 5.6},
      {"Zentor", "XL", 22, 2900, 9.53, 0.27},    {"Zentor", "L", 22, 2900, 25.4, 2.37},
      {"Zentor", "H", 22, 2900, 76.2, 27.3},     {"Zentor", "XH", 28, 1450, 101.6, 55.9},
      {"Zentor", "XXH", 28, 1450, 127, 113},
  };
  std::set<std::string> checked;
  for (const Case& c : cases) {
    const Line& line = *std::find_if(lines_.begin(), lines_.end(),
                                     [&](const Line& l) { return l.name == c.line; });
    const double d = diameterOf(line, c.section, c.size);
    const double r = rating(line, c.section, d, c.rpm, line.kind == Kind::sync ? c.width : 1);
    EXPECT_NEAR(r / c.kW, 1, 0.15) << c.line << " " << c.section << " on " << d << " mm at "
                                   << c.rpm << " rpm: " << r << " kW";
    checked.insert(c.line + " " + c.section);
  }
  for (const Line& line : lines_) {
    if (line.kind == Kind::sync && line.sync != SyncLine::zentor) continue;
    for (const std::string& section : sections(line)) {
      EXPECT_EQ(checked.count(line.name + " " + section), 1u) << line.name << " " << section;
    }
  }
}

TEST_F(CataloguePlausibility, RatingPerWidthRisesWithPitchAndPremiumLinesRateHigher) {
  // Per mm of belt width on the same pulley: a coarser pitch of a line carries more, and a
  // carbon or high-torque line more than the standard line of the same pitch. Compared on the
  // smallest pulley of the coarser section and on larger ones, at speeds the belts are rated to.
  auto perMm = [](const Line& line, const std::string& section, double d, double n) {
    const std::vector<double> ws = widths(line, section);
    const double w = ws.front();
    return rating(line, section, d, n, w) / w;
  };
  const auto lineNamed = [](const std::string& name) {
    return *std::find_if(lines_.begin(), lines_.end(),
                         [&](const Line& l) { return l.name == name; });
  };
  struct Pair {
    std::string lowerLine, lowerSection, higherLine, higherSection;
  };
  const std::vector<Pair> pairs{
      {"Talvyn", "5M", "Talvyn", "8M"},     {"Talvyn", "8M", "Talvyn", "14M"},
      {"Talvyn", "14M", "Talvyn", "20M"},   {"Zentor", "XL", "Zentor", "L"},
      {"Zentor", "L", "Zentor", "H"},       {"Zentor", "H", "Zentor", "XH"},
      {"Zentor", "XH", "Zentor", "XXH"},    {"Morvath", "8M", "Morvath", "14M"},
      {"Quessar", "8M", "Quessar", "14M"},  {"Brenzo", "8XVP", "Brenzo", "14XVP"},
      {"Lumeth", "C8M", "Lumeth", "C14M"},  {"Talvyn", "8M", "Lumeth", "C8M"},
      {"Talvyn", "14M", "Lumeth", "C14M"},  {"Talvyn", "8M", "Brenzo", "8XVP"},
      {"Talvyn", "14M", "Brenzo", "14XVP"}, {"Talvyn", "8M", "Quessar", "8M"},
      {"Talvyn", "14M", "Quessar", "14M"},
  };
  for (const Pair& pair : pairs) {
    const Line& lower = lineNamed(pair.lowerLine);
    const Line& higher = lineNamed(pair.higherLine);
    const double limit = std::min(ratedSpeedLimit(lower, pair.lowerSection),
                                  ratedSpeedLimit(higher, pair.higherSection));
    const std::vector<double> sizes = pulleySizes(higher, pair.higherSection);
    const double smallest = diameterOf(higher, pair.higherSection, sizes.front());
    for (const double d : {smallest, smallest * 1.5, smallest * 2.5}) {
      for (const double n : {730.0, 1460.0, 2920.0}) {
        if (kPi * d * n / 60000 > limit) continue;
        EXPECT_GT(perMm(higher, pair.higherSection, d, n), perMm(lower, pair.lowerSection, d, n))
            << pair.higherLine << " " << pair.higherSection << " over " << pair.lowerLine << " "
            << pair.lowerSection << " on " << d << " mm at " << n << " rpm";
      }
    }
  }
}

TEST_F(CataloguePlausibility, RibbedRatingPerWidthRisesWithTheSection) {
  // Per mm of rib width, on pulleys of the coarser section's usual sizes: a coarser ribbed section
  // carries more than a finer one, as its deeper ribs and stronger cord do in published tables.
  const Line& line = *std::find_if(lines_.begin(), lines_.end(),
                                   [](const Line& l) { return l.kind == Kind::ribbed; });
  auto perMm = [&](const std::string& section, double d, double n) {
    const double ribWidth =
        number(rowsOf(line.data->basicSectionData, section).front()->sectionWidth);
    return rating(line, section, d, n, 1) / ribWidth;
  };
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"PJ", "PK"}, {"PK", "PL"}, {"PL", "PM"}};
  for (const auto& [finer, coarser] : pairs) {
    const double smallest = pulleySizes(line, coarser).front();
    const double limit = std::min(ratedSpeedLimit(line, finer), ratedSpeedLimit(line, coarser));
    for (const double d : {smallest * 1.5, smallest * 2.5}) {
      for (const double n : {730.0, 1460.0, 2920.0}) {
        if (kPi * d * n / 60000 > limit) continue;
        EXPECT_GT(perMm(coarser, d, n), perMm(finer, d, n))
            << coarser << " over " << finer << " on " << d << " mm at " << n << " rpm";
      }
    }
  }
}

TEST_F(CataloguePlausibility, CapacityReachesTheLargestOrdinaryDrives) {
  // 250 kW times a usual service factor, on the heavy sections with their widest belt or largest
  // groove count, on the largest pulley that keeps within the section's belt speed at 1460 rpm.
  struct Case {
    std::string line;
    std::string section;
    double serviceFactor;
  };
  for (const Case& c : std::vector<Case>{{"Dravik", "SPC", 1.3},
                                         {"Dravik", "XPC", 1.3},
                                         {"Dravik", "8V", 1.3},
                                         {"Talvyn", "14M", 1.5},
                                         {"Talvyn", "20M", 1.5}}) {
    const Line& line = *std::find_if(lines_.begin(), lines_.end(),
                                     [&](const Line& l) { return l.name == c.line; });
    const double limit = maxBeltSpeed(line, c.section);
    const std::vector<double> sizes = pulleySizes(line, c.section);
    double d = diameterOf(line, c.section, sizes.back());
    while (kPi * d * 1460 / 60000 > limit) d *= 0.95;
    double capacity = 0;
    if (line.kind == Kind::sync) {
      capacity = rating(line, c.section, d, 1460, widths(line, c.section).back());
    } else {
      const auto dims = rowsOf(line.data->standardPulleyDimensions, c.section);
      capacity = rating(line, c.section, d, 1460, 1) * number(dims.front()->numberOfGrooves.back());
    }
    EXPECT_GE(capacity, 250 * c.serviceFactor) << c.line << " " << c.section << " on " << d;
  }
  // Every whole number of ribs in each ribbed section's range.
  for (const Line& line : lines_) {
    if (line.kind != Kind::ribbed) continue;
    for (const auto& row : line.data->standardPulleyDimensions) {
      for (std::size_t i = 1; i < row.numberOfGrooves.size(); ++i) {
        EXPECT_EQ(number(row.numberOfGrooves[i]) - number(row.numberOfGrooves[i - 1]), 1)
            << line.name << " " << row.section.value_or("");
      }
    }
  }
}

// Whether a section's selection chart (log10 kW, log10 rpm of the faster shaft) holds a point.
bool chartHolds(const Line& line, const std::string& section, double kW, double rpm) {
  std::vector<std::pair<double, double>> polygon;
  for (const auto* row : rowsOf(line.data->sectionSelectionGraphs, section)) {
    polygon.emplace_back(number(row->logDesignPower), number(row->logFasterShaftSpeed));
  }
  const double x = std::log10(kW);
  const double y = std::log10(rpm);
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const auto [xi, yi] = polygon[i];
    const auto [xj, yj] = polygon[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

TEST_F(CataloguePlausibility, ChartsServeSlowShaftsAndTheLargestOrdinaryDrives) {
  // Every friction section is charted down to 100 rpm of the faster shaft; the heavy sections
  // take 250 kW at a usual service factor at the speeds they serve, and their pulleys carry
  // enough belts: a dozen grooves, a synchronous belt of at least 125 mm.
  for (const Line& line : lines_) {
    if (line.kind == Kind::sync) continue;
    for (const std::string& section : sections(line)) {
      double slowest = std::numeric_limits<double>::infinity();
      for (const auto* row : rowsOf(line.data->sectionSelectionGraphs, section)) {
        slowest = std::min(slowest, number(row->logFasterShaftSpeed));
      }
      EXPECT_LE(slowest, 2 + 1e-9) << line.name << " " << section;
    }
  }
  struct Case {
    std::string line, section;
    double serviceFactor;
    std::vector<double> rpm;
  };
  for (const Case& c : std::vector<Case>{{"Dravik", "D", 1.3, {740, 990}},
                                         {"Dravik", "SPC", 1.3, {740, 990, 1490}},
                                         {"Dravik", "XPC", 1.3, {740, 990, 1490}},
                                         {"Dravik", "8V", 1.3, {300, 740, 990, 1490}},
                                         {"Talvyn", "14M", 1.7, {990, 1490}},
                                         {"Talvyn", "20M", 1.7, {300, 740, 990}},
                                         {"Morvath", "14M", 1.7, {990, 1490}},
                                         {"Quessar", "14M", 1.7, {990, 1490}},
                                         {"Brenzo", "14XVP", 1.7, {990, 1490}},
                                         {"Lumeth", "C14M", 1.7, {990, 1490}}}) {
    const Line& line = *std::find_if(lines_.begin(), lines_.end(),
                                     [&](const Line& l) { return l.name == c.line; });
    const std::string where = c.line + " " + c.section;
    for (const double rpm : c.rpm) {
      EXPECT_TRUE(chartHolds(line, c.section, 250 * c.serviceFactor, rpm)) << where << " " << rpm;
    }
    if (line.kind == Kind::sync) {
      EXPECT_GE(widths(line, c.section).back(), 125) << where;
    } else {
      const auto dims = rowsOf(line.data->standardPulleyDimensions, c.section);
      EXPECT_GE(number(dims.front()->numberOfGrooves.back()), 12) << where;
    }
  }
}

TEST_F(CataloguePlausibility, RequiredColumnsAreFilled) {
  // The rating constants each formula reads, per line, and the cells every engine reads.
  const std::map<std::string, std::vector<std::string>> ratingColumns{
      {"Dravik", {"K1", "K2", "K3", "K4", "K5", "K6"}},
      {"Ostrel", {"K1", "K2", "K3", "K4", "K5", "K6"}},
      {"Talvyn", {"BW"}},
      {"Morvath", {"W", "N", "A", "B", "C", "D", "E", "F", "K", "BW"}},
      {"Zentor", {"A", "B", "C", "BW"}},
      {"Quessar", {"W", "BW", "Mt", "A", "B", "C", "D", "E"}},
      {"Brenzo", {"W", "TW1", "A", "B", "C", "D", "E", "F"}},
      {"Lumeth", {"Lkf", "TW1", "A", "B", "C"}}};
  const std::map<std::string, std::function<bool(const PowerRatingConstant&)>> filled{
      {"K1", [](const auto& k) { return !std::isnan(number(k.k1)); }},
      {"K2", [](const auto& k) { return !std::isnan(number(k.k2)); }},
      {"K3", [](const auto& k) { return !std::isnan(number(k.k3)); }},
      {"K4", [](const auto& k) { return !std::isnan(number(k.k4)); }},
      {"K5", [](const auto& k) { return !std::isnan(number(k.k5)); }},
      {"K6", [](const auto& k) { return !std::isnan(number(k.k6)); }},
      {"BW", [](const auto& k) { return !std::isnan(number(k.bw)); }},
      {"W", [](const auto& k) { return !std::isnan(number(k.w)); }},
      {"N", [](const auto& k) { return !std::isnan(number(k.n)); }},
      {"Mt", [](const auto& k) { return !std::isnan(number(k.mt)); }},
      {"TW1", [](const auto& k) { return !std::isnan(number(k.tw1)); }},
      {"Lkf", [](const auto& k) { return !std::isnan(number(k.lkf)); }},
      {"A", [](const auto& k) { return !std::isnan(first(k.a)); }},
      {"B", [](const auto& k) { return !std::isnan(first(k.b)); }},
      {"C", [](const auto& k) { return !std::isnan(first(k.c)); }},
      {"D", [](const auto& k) { return !std::isnan(first(k.d)); }},
      {"E", [](const auto& k) { return !std::isnan(first(k.e)); }},
      {"F", [](const auto& k) { return !std::isnan(first(k.f)); }},
      {"K", [](const auto& k) { return !std::isnan(first(k.k)); }}};
  for (const Line& line : lines_) {
    for (const std::string& section : sections(line)) {
      const std::string where = line.name + " " + section;
      const auto constants = rowsOf(line.data->powerRatingConstants, section);
      ASSERT_EQ(constants.size(), 1u) << where;
      for (const std::string& column : ratingColumns.at(line.name)) {
        EXPECT_TRUE(filled.at(column)(*constants.front())) << where << " " << column;
      }
      EXPECT_FALSE(std::isnan(maxBeltSpeed(line, section))) << where;
      EXPECT_FALSE(rowsOf(line.data->centreDistanceAllowances, section).empty()) << where;
      for (const auto* row : rowsOf(line.data->standardPulleyDimensions, section)) {
        EXPECT_FALSE((line.kind == Kind::sync ? row->beltWidth : row->numberOfGrooves).empty())
            << where;
      }
      for (const auto* row : rowsOf(line.data->recommendedPulleyDiameters, section)) {
        EXPECT_FALSE(row->pName.empty()) << where;
        EXPECT_FALSE(row->nominalTaperLockBushFit.empty()) << where;
        EXPECT_FALSE(row->industryStandard.empty()) << where;
        if (line.kind != Kind::sync) {
          EXPECT_FALSE(row->effectiveDiameter.empty()) << where;
        }
      }
      for (const auto* row : rowsOf(line.data->standardStockSizes, section)) {
        EXPECT_FALSE(row->sap.empty()) << where;
        EXPECT_FALSE(row->listPrice.empty()) << where;
        EXPECT_FALSE(row->industryStandard.empty()) << where;
        if (line.kind != Kind::sync) {
          EXPECT_FALSE(row->bName.empty()) << where;
          EXPECT_FALSE(std::isnan(number(row->effectiveLength))) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
