#pragma once

// The arithmetic of the Brenzo, Lumeth and Quessar engines that differs from the other
// synchronous lines: base ratings, the Quessar noise formula, the bushing torque limit and the
// designations. Free of the drive model and the catalogue so each formula can be checked alone.

#include <array>
#include <string>

#include "quorvane_belt_data/calculation/sync_engine_math.h"

namespace quorvane::SecondShapeMath {

// Constants of the Brenzo base rating, read from the section's rating row.
struct BrenzoConstants {
  double w = 0;    // belt weight of the reference width, lb/ft
  double tw1 = 0;  // reference width, mm
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// Brenzo base rating (kW) of the reference width: speed n of the faster shaft (rpm), tooth count
// of the small pulley, smaller pitch diameter (mm), belt speed (m/s).
double brenzoBaseRating(const BrenzoConstants& k, double teeth, double n, double diameter,
                        double beltSpeed);

struct LumethConstants {
  double lkf = 0;  // rating factor
  double tw1 = 0;  // reference width, mm
  double a = 0, b = 0, c = 0;
};

// Lumeth base rating (kW) of the reference width.
double lumethBaseRating(const LumethConstants& k, double teeth, double n);

struct QuessarConstants {
  double w = 0;   // belt weight of the reference width, lb/ft
  double bw = 0;  // reference width, mm
  double mt = 0;  // tooth count below which the rating is reduced
  double a = 0, b = 0, c = 0, d = 0, e = 0;
};

// Quessar base rating (kW) of the reference width.
double quessarBaseRating(const QuessarConstants& k, double teeth, double n, double beltSpeed);

// Required width for a design power and the corrected rating of the reference width; the two
// lines multiply in a different order, which matters for the last bit.
inline double referenceWidthForPower(double referenceWidth, double designPower, double rating) {
  return referenceWidth * designPower / rating;
}
inline double quessarWidthForPower(double designPower, double referenceWidth, double rating) {
  return designPower * referenceWidth / rating;
}
// Rated power of a belt of `width` from the corrected rating of the reference width.
inline double powerForWidth(double rating, double width, double referenceWidth) {
  return rating * width / referenceWidth;
}

// Noise bands of the 8 mm and 14 mm sections of Brenzo and Lumeth (the lines share them).
extern const std::array<SyncEngineMath::NoiseBand, 3> kNoise8mm;
extern const std::array<SyncEngineMath::NoiseBand, 4> kNoise14mm;

enum class QuessarSection { m8, m14 };

// Quessar noise level in dB(A) from the belt speed (m/s) and the width (mm).
double quessarNoise(QuessarSection section, double beltSpeed, double width);

// G-factor of a pulley without a bushing limit.
inline constexpr double kNoBushingLimit = 999;

// The bushing of a pulley cannot carry its power: G x speed below the power (equal passes);
// a G-factor of 999 sets no limit.
bool bushingTooWeak(double gFactor, double speed, double power);

// "8XVP 1800 30": short name, whole length, whole width (Brenzo and Lumeth).
std::string brenzoDesignation(const std::string& shortName, double length, double width);
// "S-1800": the width code, then the whole length.
std::string quessarDesignation(const std::string& shortName, double length);

}  // namespace quorvane::SecondShapeMath
