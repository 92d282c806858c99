#include "quorvane_belt_data/calculation/second_shape_math.h"

#include <cmath>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::SecondShapeMath {

namespace {

// Centrifugal tension in lbf of a belt weighing w lb/ft at v m/s.
double centrifugalTension(double w, double beltSpeed) {
  const double feetPerSecond = beltSpeed / 0.3048;
  return w * (feetPerSecond * feetPerSecond) / 32.2;
}

std::string whole(double value) {
  return std::to_string(roundToInt(value));
}

}  // namespace

double brenzoBaseRating(const BrenzoConstants& k, double teeth, double n, double diameter,
                        double beltSpeed) {
  const double fc = centrifugalTension(k.w, beltSpeed);
  const double fromF = teeth - k.f;
  const double fe = k.a * std::pow(n, k.b) + fromF * (k.c * fromF + k.d) + k.e - fc;
  return fe * 0.5 * diameter * n / 2145903;
}

double lumethBaseRating(const LumethConstants& k, double teeth, double n) {
  return k.lkf * k.a * std::pow(n, k.b) * std::pow(teeth, k.c);
}

double quessarBaseRating(const QuessarConstants& k, double teeth, double n, double beltSpeed) {
  const double fc = centrifugalTension(k.w, beltSpeed);
  const double shortfall = teeth < k.mt ? k.mt - teeth : 0;
  const double factor = 1 - ((6400 / teeth - 80) * k.e + shortfall) / 100;
  const double fe = factor * std::pow(k.a, k.b / (n + k.c)) * k.d - fc;
  return fe * beltSpeed / 224.8089;
}

const std::array<SyncEngineMath::NoiseBand, 3> kNoise8mm{{
    {21, 7.32, 0.34444444444444444, 10.466666666666667},
    {36, 7.32, 0.22, 13.079999999999998},
    {INFINITY, 7.32, 0.2692307692307692, 11.307692307692308},
}};

const std::array<SyncEngineMath::NoiseBand, 4> kNoise14mm{{
    {37, 10.69, 0.09411764705882353, -4.482352941176471},
    {68, 10.69, 0.03225806451612903, -2.193548387096774},
    {90, 10.69, 0.22727272727272727, -15.454545454545453},
    {INFINITY, 10.69, 0.08571428571428572, -2.7142857142857144},
}};

double quessarNoise(QuessarSection section, double beltSpeed, double width) {
  const double u = beltSpeed / 0.00508;
  const bool m8 = section == QuessarSection::m8;
  if (u > 10000) {
    if (m8) {
      if (width >= 64) return 98;
      if (width >= 48) return 95;
      if (width >= 32) return 91;
      return 84;
    }
    if (width >= 105) return 105;
    if (width >= 70) return 100;
    if (width >= 52) return 97;
    return 95;
  }
  double slope = 0.01, c = 0, e = 0;
  if (m8) {
    if (width < 32) {
      c = 0.4375, e = 27;
    } else {
      c = 0.21875, e = 34;
    }
  } else {
    slope = 0.0105;
    if (width < 52.5) {
      c = 0.11428571428571428, e = 36;
    } else if (width < 70) {
      c = 0.17142857142857143, e = 33;
    } else {
      c = 0.14285714285714285, e = 35;
    }
  }
  return -5e-7 * u * u + slope * u + c * width + e;
}

bool bushingTooWeak(double gFactor, double speed, double power) {
  return gFactor != kNoBushingLimit && gFactor * speed < power;
}

std::string brenzoDesignation(const std::string& shortName, double length, double width) {
  return shortName + " " + whole(length) + " " + whole(width);
}

std::string quessarDesignation(const std::string& shortName, double length) {
  return shortName + "-" + whole(length);
}

}  // namespace quorvane::SecondShapeMath
