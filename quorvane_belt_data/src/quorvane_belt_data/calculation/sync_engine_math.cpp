#include "quorvane_belt_data/calculation/sync_engine_math.h"

#include <cmath>
#include <limits>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::SyncEngineMath {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSqrt2 = 1.4142135623730951;
}  // namespace

double beltSpeed(double rpm, double diameter) {
  return rpm * diameter / 19098.6;
}

double speedUpIncrement(double speedRatio, double midStep) {
  if (speedRatio < 0.285714286) return 0.4;
  if (speedRatio < 0.4) return 0.3;
  if (speedRatio < 0.571428571) return 0.2;
  if (speedRatio < 0.8) return midStep;
  return 0;
}

SpeedWindow SpeedWindow::of(double requiredSpeed, double minPercent, double maxPercent) {
  return {requiredSpeed * (1 - minPercent / 100), requiredSpeed * (1 + maxPercent / 100)};
}

bool insideSelectionChart(std::span<const ChartVertex> vertices, double x, double y) {
  bool inside = false;
  const std::size_t count = vertices.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ChartVertex& a = vertices[i];
    const ChartVertex& b = vertices[(i + 1) % count];
    if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
      const double xc = (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
      if (x < xc) inside = !inside;
    }
  }
  return inside;
}

double serviceFactorMargin(double ratedPower, double power, double serviceFactor) {
  return ratedPower / (power * serviceFactor) - 1;
}

bool marginInBand(double margin) {
  return margin >= -0.05 && margin <= 3.5;
}

std::optional<std::int64_t> toothCount(double diameter, double pitch) {
  const double teeth = roundHalfAway(kPi * diameter / pitch);
  if (!std::isfinite(teeth)) return std::nullopt;
  return roundToInt(teeth);
}

std::optional<double> diameterAtWholeTeeth(double diameter, double pitch) {
  const double teeth = roundHalfAway(diameter * kPi / pitch);
  if (!std::isfinite(teeth)) return std::nullopt;
  return pitch * teeth / kPi;
}

std::optional<int> teethInMesh(std::int64_t teeth, double wrapAngle) {
  const double inMesh = static_cast<double>(teeth) * wrapAngle / 360;
  if (!std::isfinite(inMesh)) return std::nullopt;
  return static_cast<int>(truncToInt(inMesh));
}

double minOrNaN(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  return a < b ? a : b;
}

double maxOrNaN(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  return a > b ? a : b;
}

double zentorBaseRating(double a, double b, double c, double d, double n) {
  const double nk = n / 1000;
  double rating = a * d * nk * (b + c * std::pow(d * nk, 2));
  if (nk < 0.1) rating *= nk * 10;
  return rating;
}

double zentorWidthForPower(double designPower, double rating, double referenceWidth) {
  return referenceWidth * std::pow(designPower / rating, 0.8771929824561404);
}

double zentorPowerForWidth(double rating, double width, double referenceWidth) {
  return rating * std::pow(width / referenceWidth, 1.14);
}

double morvathBaseRating(const MorvathConstants& k, double teeth, double n, double v) {
  const double toothLoad = (1 - (6400 / teeth - 80) * k.e / 100) * std::exp(k.f / n) *
                           std::pow(k.a, k.b / (n + k.c)) * k.d;
  const double centrifugal = k.w * std::pow(v / 0.3048, 2) / 32.2;
  return (toothLoad - centrifugal) * v / 224.8089;
}

double morvathWidthForPower(double designPower, double rating, const MorvathConstants& k) {
  return std::pow(designPower / (rating * k.k), 1 / k.n);
}

double morvathPowerForWidth(double rating, double width, const MorvathConstants& k) {
  return rating * k.k * std::pow(width, k.n);
}

namespace {

double talvyn20MPolynomial(const Talvyn20MCoefficients& k, double d, double n) {
  const auto& [a, b, c, dd, e, f, g, h, x, j, kk, l] = k;
  (void)l;
  const double dn = d * n;
  return a + b * d + c * d * d + dd * n + e * n * n + f * n * n * n + g * n * n * n * n +
         dn * (h + x * dn + j * dn * dn + kk * std::log(dn));
}

}  // namespace

double talvynBaseRating(TalvynSection section, double teeth, double n, double v, double d,
                        const Talvyn20MCoefficients& coefficients20M) {
  const double vFeet = v / 0.3048;
  const double toothTerm = 6400 / teeth - 80;
  switch (section) {
    case TalvynSection::m5: {
      const double fc = 0.04 * vFeet * vFeet / 32.2;
      const double k = 1 - toothTerm * 0.21 / 100;
      const double missing = teeth < 30 ? 30 - teeth : 0;
      const double fe =
          k * std::exp(1 / n) * std::pow(1100, 150 / (n + 1800 - 9500 / teeth)) * 104 - fc -
          missing * 0.2 * fc;
      return fe * v / 224.8089;
    }
    case TalvynSection::m8: {
      const double fc = 0.06535 * vFeet * vFeet / 32.2;
      const double penalty = teeth < 25 ? 25 - teeth : 0;
      const double k = 1 - (toothTerm * 0.15 + penalty) / 100;
      const double fe = k * std::exp(1 / n) * std::pow(800, 60 / (n + 1200)) * 335 - fc;
      return fe * v / 224.8089;
    }
    case TalvynSection::m14: {
      const double fc = 0.2157 * vFeet * vFeet / 32.2;
      const double penalty = teeth < 32 ? 32 - teeth : 0;
      const double k = 1 - (toothTerm * 0.034 + penalty) / 100;
      const double fe = k * std::exp(1 / n) * std::pow(900, 120 / (n + 1100)) * 650 - fc;
      return fe * v / 224.8089;
    }
    case TalvynSection::m20: {
      const double nk = n / 1000;
      const double l = coefficients20M[11];
      if (nk < 0.1) return talvyn20MPolynomial(coefficients20M, d, 0.1) * l * 0.7457 * nk * 10;
      return talvyn20MPolynomial(coefficients20M, d, nk) * l * 0.7457;
    }
  }
  return kNaN;
}

double talvynWidthForPower(TalvynSection section, double designPower, double rating,
                           double referenceWidth, double exponent) {
  switch (section) {
    case TalvynSection::m8:
      return (designPower / rating + 0.16) * 20 / 1.15;
    case TalvynSection::m14:
      return (designPower / rating + 0.33) * 40 / 1.33;
    case TalvynSection::m5:
    case TalvynSection::m20:
      return referenceWidth * std::pow(designPower / rating, 1 / exponent);
  }
  return kNaN;
}

double talvynPowerForWidth(TalvynSection section, double rating, double width,
                           double referenceWidth, double exponent) {
  switch (section) {
    case TalvynSection::m8:
      return rating * (width * 1.15 / 20 - 0.16);
    case TalvynSection::m14:
      return rating * (width * 1.33 / 40 - 0.33);
    case TalvynSection::m5:
    case TalvynSection::m20:
      return rating * std::pow(width / referenceWidth, exponent);
  }
  return kNaN;
}

double noiseFromBands(std::span<const NoiseBand> bands, double beltSpeed, double width) {
  if (bands.empty()) return kNaN;
  const NoiseBand* band = &bands.back();
  for (const NoiseBand& candidate : bands) {
    if (width < candidate.upper) {
      band = &candidate;
      break;
    }
  }
  return band->b * std::log(beltSpeed / 0.00508) + band->s * width + band->c;
}

namespace {

struct DeflectedForces {
  double uf;
  double nf;
};

// Forces that deflect a span of length s by q at mid-span, with the stretch of the deflected belt.
DeflectedForces forcesAtDeflection(const TensioningInput& in, double runIn, double newBelt,
                                   double s, double q) {
  const double h = std::sqrt(q * q + s * s * 0.25);
  const double g = 2 * q / h;
  const double stretch = in.width * in.modulus * (2 * h - s) / in.length;
  return {(runIn + stretch) * g, (newBelt + stretch) * g};
}

}  // namespace

TensioningResult tensioning(const TensioningInput& in) {
  TensioningResult out;
  const double a0 = in.wrapAngles[0];
  const double a1 = in.wrapAngles[1];
  out.referencePulley = (std::isnan(a0) || std::isnan(a1) || a0 > a1) ? 1 : 0;
  const double theta = in.wrapAngles[out.referencePulley];

  const double pull = in.ratedPowerInPull ? (in.power + 0 * (in.ratedPower - in.power)) : in.power;
  const double te = pull * 1000 / in.beltSpeed;
  const double e = std::exp(theta / 180 * std::log(15.0));
  const double ratio = e / (e - 1);
  const double tc = in.width * in.mass * in.beltSpeed * in.beltSpeed;
  const double runIn = te * (2 * ratio - 1) / 2 + tc;
  const double newBelt = runIn * in.newBeltFactor;
  out.effectivePull = te;
  out.ratioFactor = ratio;
  out.centrifugalTension = tc;
  out.installationTension = runIn;
  out.maxInstallationTension = newBelt;

  const double cosTheta = std::cos(theta * kPi / 180);
  const double wrapFactor = std::sqrt(2 * (1 - cosTheta));
  out.operatingHubLoad =
      std::sqrt(2 * (std::pow(runIn - tc, 2) * (1 - cosTheta) + te * te / 4 * (1 + cosTheta))) /
      kSqrt2;
  out.runInHubLoad = runIn * wrapFactor / kSqrt2;
  out.installationHubLoad = newBelt * wrapFactor / kSqrt2;

  for (std::size_t i = 0; i < 2; ++i) {
    const double s = in.spanLengths[i];
    SpanTension& span = out.spans[i];
    span.un = std::sqrt(runIn / (in.mass * in.width)) * 500 / s;
    span.nn = std::sqrt(newBelt / (in.mass * in.width)) * 500 / s;
    span.q = s / 64;
    const double stretch = in.width * in.modulus * s / in.length;
    span.uf = (runIn + stretch) / 16.00781;
    span.nf = (newBelt + stretch) / 16.00781;
    if (!(span.nf > 650)) continue;

    // Halve the deflection until the new-belt force is 450 N; bounded, because the deflected
    // stretch can keep the force below the target over the whole interval.
    double low = 0;
    double high = s / 64;
    for (int step = 0; step < kDeflectionSearchLimit && std::fabs(span.nf - 450) > 0.1; ++step) {
      const double d = (low + high) / 2;
      span.q = d;
      const DeflectedForces f = forcesAtDeflection(in, runIn, newBelt, s, d);
      span.nf = f.nf;
      span.uf = f.uf;
      if (span.nf >= 450 || std::isnan(span.nf)) {
        high = d;
      } else {
        low = d;
      }
    }
    if (span.q < 6.35) {
      span.q = 6.35;
      const DeflectedForces f = forcesAtDeflection(in, runIn, newBelt, s, 6.35);
      span.nf = f.nf;
      span.uf = f.uf;
    }
  }
  return out;
}

double overallLength(double x0, double diameter0, double x1, double diameter1,
                     double differential) {
  const double left = minOrNaN(x0 - diameter0 * 0.5, x1 - diameter1 * 0.5);
  const double right = maxOrNaN(x0 + diameter0 * 0.5, x1 + diameter1 * 0.5);
  return right - left + differential;
}

namespace {
std::string whole(double value) {
  return std::to_string(roundToInt(value));
}
}  // namespace

std::string zentorDesignation(double length, const std::string& shortName, double width) {
  return whole(roundHalfAway(length) * 10 / 25.4) + " " + shortName + " " +
         whole(width * 100 / 25.4);
}

std::string morvathDesignation(double length, const std::string& shortName, double width) {
  return whole(length) + " " + shortName + " " + whole(width);
}

std::string talvynDesignation(double length, const std::string& shortName, double width) {
  return whole(length) + "-" + shortName + "-" + whole(width);
}

}  // namespace quorvane::SyncEngineMath
