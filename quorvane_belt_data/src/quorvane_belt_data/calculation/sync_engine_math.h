#pragma once

// The arithmetic of the synchronous engines, kept free of the drive model and the catalogue so
// that every line (and the later engines that reuse the shared steps) evaluates the same
// formulas, and so that each formula can be checked on its own.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvane::SyncEngineMath {

inline constexpr double kPi = 3.141592653589793;

// Belt speed in m/s from a pulley speed (rpm) and its pitch diameter (mm).
double beltSpeed(double rpm, double diameter);

// Addition to the required service factor of a speed-up drive (ratio below 1). `midStep` is
// the line's addition for ratios from 0.571428571 up to below 0.8.
double speedUpIncrement(double speedRatio, double midStep);

// Accepted driven speeds of a run: the bounds themselves are inside; a speed that is not a
// number is outside.
struct SpeedWindow {
  double low = 0;
  double high = 0;
  static SpeedWindow of(double requiredSpeed, double minPercent, double maxPercent);
  bool contains(double speed) const { return low <= speed && speed <= high; }
};

// One vertex of a section's selection chart (log10 design power, log10 faster shaft speed).
struct ChartVertex {
  double x = 0;
  double y = 0;
};

// Ray casting over the closed polygon of the vertices; an empty chart contains nothing.
bool insideSelectionChart(std::span<const ChartVertex> vertices, double x, double y);

// Service-factor margin of a rating against the transmitted power and the required factor.
double serviceFactorMargin(double ratedPower, double power, double serviceFactor);

// The band of strict runs, both ends included; a margin that is not a number fails.
bool marginInBand(double margin);

// Tooth count round(pi * d / p), halves away from zero; none when it is not finite.
std::optional<std::int64_t> toothCount(double diameter, double pitch);

// A diameter moved to the nearest whole number of teeth; none when the pitch gives no finite
// tooth count.
std::optional<double> diameterAtWholeTeeth(double diameter, double pitch);

// Teeth in mesh: the tooth count times the wrap angle (degrees) / 360, cut toward zero; none
// when that is not finite.
std::optional<int> teethInMesh(std::int64_t teeth, double wrapAngle);

// Smaller / larger of two values; not a number when either is.
double minOrNaN(double a, double b);
double maxOrNaN(double a, double b);

// --- line ratings -------------------------------------------------------------------------

// Zentor base rating (kW) of the reference width: shaft speed n (rpm), smaller pitch diameter d.
double zentorBaseRating(double a, double b, double c, double d, double n);
double zentorWidthForPower(double designPower, double rating, double referenceWidth);
double zentorPowerForWidth(double rating, double width, double referenceWidth);

struct MorvathConstants {
  double w = 0, a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, k = 0, n = 0;
};
// Morvath base rating P0 (kW) before the correction factors: tooth count z of the small pulley,
// speed n (rpm), belt speed v (m/s).
double morvathBaseRating(const MorvathConstants& k, double teeth, double n, double v);
double morvathWidthForPower(double designPower, double rating, const MorvathConstants& k);
double morvathPowerForWidth(double rating, double width, const MorvathConstants& k);

enum class TalvynSection { m5, m8, m14, m20 };
// The twelve 20M coefficients A, B, C, D, E, F, G, H, X, J, K, L of one set.
using Talvyn20MCoefficients = std::array<double, 12>;
// Talvyn base rating Pb (kW): tooth count T, speed n (rpm), belt speed v (m/s), smaller
// diameter d (mm); the 20M coefficient set is only read for 20M.
double talvynBaseRating(TalvynSection section, double teeth, double n, double v, double d,
                        const Talvyn20MCoefficients& coefficients20M);
double talvynWidthForPower(TalvynSection section, double designPower, double rating,
                           double referenceWidth, double exponent);
double talvynPowerForWidth(TalvynSection section, double rating, double width,
                           double referenceWidth, double exponent);

// --- noise ---------------------------------------------------------------------------------

// A width band: it applies to widths below `upper` (the last band of a section has +inf).
inline constexpr double kInf = std::numeric_limits<double>::infinity();
struct NoiseBand {
  double upper;
  double b;  // slope of ln(belt speed in ft/min)
  double s;  // slope of the width, per mm
  double c;  // constant
};
// b * ln(v / 0.00508) + s * w + c of the first band whose upper bound lies above w; a width
// that is not a number takes the last band.
double noiseFromBands(std::span<const NoiseBand> bands, double beltSpeed, double width);

// --- tensioning ----------------------------------------------------------------------------

struct TensioningInput {
  double power = 0;       // transmitted power, kW
  double ratedPower = 0;  // weighted with 0 into the pull when `ratedPowerInPull` is set
  bool ratedPowerInPull = false;
  double beltSpeed = 0;  // m/s
  double width = 0;      // mm
  double length = 0;     // mm
  double mass = 0;       // kg per mm of width and m of length
  double modulus = 0;    // line's belt modulus factor
  double newBeltFactor = 1;
  std::array<double, 2> wrapAngles{};   // degrees, driver then driven
  std::array<double, 2> spanLengths{};  // mm, driver's span then driven's
};

struct SpanTension {
  double un = 0, nn = 0, q = 0, uf = 0, nf = 0;
};

struct TensioningResult {
  int referencePulley = 0;  // the pulley with the smaller wrap
  double effectivePull = 0;
  double ratioFactor = 0;
  double centrifugalTension = 0;
  double installationTension = 0;     // run-in
  double maxInstallationTension = 0;  // new belt
  double operatingHubLoad = 0;
  double runInHubLoad = 0;
  double installationHubLoad = 0;
  std::array<SpanTension, 2> spans{};
};

// Halvings of the deflection search before it gives up with the last interval's value.
inline constexpr int kDeflectionSearchLimit = 200;

TensioningResult tensioning(const TensioningInput& in);

// --- result row ------------------------------------------------------------------------------

// Overall length: extent of the two pulleys along x plus the outside diameter differential.
double overallLength(double x0, double diameter0, double x1, double diameter1, double differential);

// Belt designations; every number is rounded half away from zero (finite inputs only).
std::string zentorDesignation(double length, const std::string& shortName, double width);
std::string morvathDesignation(double length, const std::string& shortName, double width);
std::string talvynDesignation(double length, const std::string& shortName, double width);

}  // namespace quorvane::SyncEngineMath
