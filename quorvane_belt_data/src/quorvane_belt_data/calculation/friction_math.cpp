// The friction formulas: belt and rib rating, tensioning with its deflection search, and the
// rounding and speed-window arithmetic of the candidate search.

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/friction_engine_run.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

using FrictionRun::log10Of;

namespace {

struct Deflection {
  double q, uf, nf;
};

// Deflection at which the new-belt force is 450 N, by halving; then the 6.35 mm floor.
Deflection deflectionSearch(double runIn, double newBelt, double s, double length,
                            double halvingModulus, double floorModulus, double startNf,
                            double startUf) {
  double lo = 0;
  double hi = s / 64;
  Deflection d{s / 64, startUf, startNf};
  for (int step = 0; step < FrictionMath::kDeflectionSearchLimit; ++step) {
    if (std::isnan(d.nf) || std::abs(d.nf - 450) <= 0.1) break;
    d.q = (lo + hi) / 2;
    const double h = std::sqrt(d.q * d.q + s * s * 0.25);
    const double g = 2 * d.q / h;
    const double dT = halvingModulus * (2 * h - s) / length;
    d.nf = (newBelt + dT) * g;
    d.uf = (runIn + dT) * g;
    if (d.nf >= 450 || std::isnan(d.nf)) {
      hi = d.q;
    } else {
      lo = d.q;
    }
  }
  if (d.q < 6.35) {
    d.q = 6.35;
    const double h = std::sqrt(6.35 * 6.35 + s * s * 0.25);
    const double g = 12.7 / h;
    const double dT = floorModulus * (2 * h - s) / length;
    d.nf = (newBelt + dT) * g;
    d.uf = (runIn + dT) * g;
  }
  return d;
}

}  // namespace

namespace FrictionMath {

namespace {

// The terms of a rating that only the pulley pair decides (speed, smaller diameter, ratio).
struct PairTerms {
  double f = 0;
  double base = 0;
  double ratioTerm = 0;
};

// A pair is rated at every stock length its search tries: the last pair's terms are kept, by
// the bits of every input, so a kept term is the one the same inputs compute.
const PairTerms& pairTerms(const RatingConstants& k, double n, double d, double speedRatio) {
  using Bits = std::array<std::uint64_t, 9>;
  const Bits key{std::bit_cast<std::uint64_t>(k.k1),      std::bit_cast<std::uint64_t>(k.k2),
                 std::bit_cast<std::uint64_t>(k.k3),      std::bit_cast<std::uint64_t>(k.k4),
                 std::bit_cast<std::uint64_t>(k.k5),      std::bit_cast<std::uint64_t>(k.k6),
                 std::bit_cast<std::uint64_t>(n),         std::bit_cast<std::uint64_t>(d),
                 std::bit_cast<std::uint64_t>(speedRatio)};
  thread_local std::optional<std::pair<Bits, PairTerms>> last;
  if (last && last->first == key) return last->second;
  PairTerms t;
  t.f = n / 1000 * d;
  t.base = t.f * (k.k1 - k.k2 / d - k.k3 * t.f * t.f - k.k4 * log10Of(t.f));
  const double i = speedRatio > 1 / speedRatio ? speedRatio : 1 / speedRatio;
  const double q = std::pow(10.0, k.k2 * (1 / i - 1) / (d * k.k4));
  t.ratioTerm = t.f * k.k4 * log10Of(2 / (q + 1));
  last.emplace(key, t);
  return last->second;
}

}  // namespace

double beltRating(const RatingConstants& k, double n, double d, double length, double baseLength,
                  double speedRatio, double wrapAngle) {
  const PairTerms& pair = pairTerms(k, n, d, speedRatio);
  const double lengthTerm = pair.f * k.k4 * log10Of(length / baseLength);
  const double arc = k.k5 * (1 - std::pow(k.k6, -wrapAngle / 180));
  return arc * (pair.base + lengthTerm + pair.ratioTerm);
}

TensionMode vBeltTensionMode(int code) {
  const VBeltGroup group = ProductLines::vBeltGroupOfCode(code);
  if (group == VBeltGroup::none) return TensionMode::hubOnly;
  if (ProductLines::isBanded(group)) return TensionMode::banded;
  if (group == VBeltGroup::wedgeQzt) return TensionMode::singleQzt;
  return TensionMode::single;
}

TensionResult tension(const TensionInput& in) {
  TensionResult out;
  const double lengthPrime = in.length + in.diameterDifferential * kPi;
  const double a0 = in.wrapAngles[0];
  const double a1 = in.wrapAngles[1];
  out.referencePulley = (std::isnan(a0) || std::isnan(a1) || a0 > a1) ? 1 : 0;
  const double theta = in.wrapAngles[static_cast<std::size_t>(out.referencePulley)];
  const double v = in.beltSpeed;
  const double z = in.count;
  const double m = in.mass;
  const double e = in.modulus;

  const double te = in.designPower * 1000 / v;
  const double k = std::exp(theta / 180 * std::log(5.0));
  const double t = k / (k - 1);
  const double c = z * m * v * v;
  const double tension = te * (2 * t - 1) / 2 + c;
  out.effectivePull = te;
  out.ratioFactor = t;
  out.centrifugalTension = c;

  const bool qzt = in.mode == TensionMode::singleQzt;
  double runIn = qzt ? tension * 1.25 : tension;
  double newBelt = tension * 1.5;

  const double cosTheta = std::cos(theta * kPi / 180);
  const double wrap = std::sqrt(2 * (1 - cosTheta));
  const double operatingTi = qzt ? runIn / 1.25 : runIn;
  out.operatingHubLoad = std::sqrt(
      2 * ((operatingTi - c) * (operatingTi - c) * (1 - cosTheta) + te * te / 4 * (1 + cosTheta)));
  out.installationHubLoad = newBelt * wrap;
  out.runInHubLoad = runIn * wrap;

  if (in.mode == TensionMode::single || qzt) {
    runIn = runIn / z;
    newBelt = qzt ? runIn * 1.5 / 1.25 : runIn * 1.5;
  }
  out.installationTension = runIn;
  out.maxInstallationTension = newBelt;
  if (in.mode == TensionMode::hubOnly) return out;

  std::array<SpanValues, 2> spans{};
  for (std::size_t i = 0; i < 2; ++i) {
    const double s = in.spanLengths[i];
    SpanValues& sv = spans[i];
    double startModulus = 0;
    double halving = z * e;
    double floor = e;
    switch (in.mode) {
      case TensionMode::ribbed:
        sv.un = std::sqrt(runIn / (m * z)) * 500 / s;
        sv.nn = std::sqrt(newBelt / (m * z)) * 500 / s;
        startModulus = z * e * s / lengthPrime;
        floor = z * e;
        break;
      case TensionMode::banded:
        sv.un = std::sqrt(runIn / z / m) * 500 / s;
        sv.nn = std::sqrt(newBelt / z / m) * 500 / s;
        startModulus = s * e * z / lengthPrime;
        break;
      default:
        sv.un = std::sqrt(runIn / m) * 500 / s;
        sv.nn = std::sqrt(newBelt / m) * 500 / s;
        startModulus = z == 1 ? s * e / lengthPrime : e;
        break;
    }
    sv.q = s / 64;
    sv.uf = (runIn + startModulus) / 16.00781;
    sv.nf = (newBelt + startModulus) / 16.00781;
    if (sv.nf > 650) {
      const Deflection d =
          deflectionSearch(runIn, newBelt, s, in.length, halving, floor, sv.nf, sv.uf);
      sv.q = d.q;
      sv.uf = d.uf;
      sv.nf = d.nf;
    }
  }
  out.spans = spans;
  return out;
}

double loadCorrectedSpeed(double drivenSpeed, double power, double beltSpeed, double count,
                          double modulus) {
  const double corrected = (1 - power * 1000 / beltSpeed / count / (modulus * 32768)) * drivenSpeed;
  return std::isfinite(corrected) ? corrected : drivenSpeed;
}

double tenth(double value) {
  return std::isfinite(value) ? MathUtils::roundDecimal(value) : value;
}

double rowSpeed(double speed) {
  return std::isfinite(speed) ? roundHalfAway(MathUtils::roundDecimal(speed)) : speed;
}

double pairRatio(double ratio) {
  return MathUtils::roundPlaces(ratio, 8);
}

double pairSpeed(double driverSpeed, double pairRatio) {
  return MathUtils::roundPlaces(driverSpeed / pairRatio, 8);
}

namespace {

// Two pairs at once; each lane takes the operations of surelyOutsideFiniteWindow in its order.
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = std::int64_t __attribute__((vector_size(16)));

// surelyOutsideFiniteWindow for two ratios, all lanes true where the pair is surely outside. A
// ratio in [1e-6, 1e6] is finite, so the range test holds the finiteness test; the margin of a
// ratio out of range is computed but decides nothing. `twiceSpeed` is 2 * |driverSpeed|, the
// margin's first factor.
LaneMask outsideLanes(double low, double high, double driverSpeed, double twiceSpeed, Lanes ratio) {
  constexpr std::int64_t kNoSign = INT64_MAX;
  const Lanes quotient = driverSpeed / ratio;
  const Lanes absQuotient = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(quotient) & kNoSign);
  const Lanes ratioShift = 1e-8 + ratio * 1e-15;
  const Lanes margin =
      twiceSpeed * ratioShift / (ratio * (ratio - ratioShift)) + absQuotient * 1e-12 + 1e-7;
  const LaneMask usable =
      (ratio >= 1e-6) & (ratio <= 1e6) & (absQuotient <= std::numeric_limits<double>::max());
  return usable & ((quotient < low - margin) | (quotient > high + margin));
}

}  // namespace

int surelyOutsideRun(double low, double high, double driverSpeed, double driverPitch,
                     const double* drivenDiameters, double dd, int count) {
  const double twiceSpeed = 2 * std::fabs(driverSpeed);
  int k = 0;
  // Whole blocks of four while every pair is outside; the block holding the run's end is read
  // again pair by pair below.
  for (; k + 4 <= count; k += 4) {
    const double* d = drivenDiameters + k;
    const Lanes front = (Lanes{d[0], d[1]} + dd) / driverPitch;
    const Lanes back = (Lanes{d[2], d[3]} + dd) / driverPitch;
    const LaneMask outside = outsideLanes(low, high, driverSpeed, twiceSpeed, front) &
                             outsideLanes(low, high, driverSpeed, twiceSpeed, back);
    if (!(outside[0] & outside[1])) break;
  }
  for (; k < count; ++k) {
    if (!surelyOutsideFiniteWindow(low, high, driverSpeed,
                                   (drivenDiameters[k] + dd) / driverPitch)) {
      break;
    }
  }
  return k;
}

}  // namespace FrictionMath

}  // namespace quorvane
