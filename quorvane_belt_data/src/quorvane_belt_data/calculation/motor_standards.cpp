#include "quorvane_belt_data/calculation/motor_standards.h"

#include <array>
#include <cstddef>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::BeltDriveUtils {

namespace {

constexpr double kKwToHp = 1.3410220896;

// Upper horsepower limit of rows 1-20; anything above the last is row 21.
constexpr std::array<double, 20> kNemaHpSteps = {0.5, 0.75, 1,  1.5, 2,  3,  5,  7.5, 10,  15,
                                                 20,  25,   30, 40,  50, 60, 75, 100, 125, 150};

using NemaRow = std::array<double, 4>;  // speed classes 1-4

constexpr std::array<NemaRow, 21> kNemaSet1 = {{
    {55.88, 55.88, 55.88, 55.88},     {60.96, 55.88, 55.88, 55.88},
    {60.96, 60.96, 55.88, 55.88},     {60.96, 60.96, 60.96, 55.88},
    {76.2, 60.96, 60.96, 60.96},      {76.2, 76.2, 60.96, 60.96},
    {96.52, 76.2, 76.2, 60.96},       {111.76, 96.52, 76.2, 76.2},
    {111.76, 111.76, 96.52, 76.2},    {132.08, 111.76, 111.76, 96.52},
    {152.4, 132.08, 111.76, 111.76},  {172.72, 152.4, 111.76, 111.76},
    {172.72, 172.72, 132.08, 111.76}, {208.28, 172.72, 152.4, 111.76},
    {213.36, 208.28, 172.72, 111.76}, {254, 208.28, 187.96, 111.76},
    {254, 254, 218.44, 111.76},       {304.8, 254, 218.44, 111.76},
    {304.8, 304.8, 266.7, 111.76},    {304.8, 304.8, 266.7, 111.76},
    {304.8, 304.8, 335.28, 111.76},
}};

constexpr std::array<NemaRow, 21> kNemaSet2 = {{
    {55.88, 55.88, 55.88, 55.88},     {60.96, 55.88, 55.88, 55.88},
    {60.96, 60.96, 55.88, 55.88},     {60.96, 60.96, 60.96, 55.88},
    {76.2, 60.96, 60.96, 60.96},      {76.2, 76.2, 60.96, 60.96},
    {96.52, 76.2, 76.2, 66.04},       {111.76, 96.52, 76.2, 76.2},
    {116.84, 111.76, 96.52, 76.2},    {137.16, 116.84, 111.76, 96.52},
    {152.4, 137.16, 116.84, 111.76},  {172.72, 152.4, 127, 111.76},
    {172.72, 172.72, 137.16, 111.76}, {208.28, 172.72, 152.4, 111.76},
    {228.6, 208.28, 172.72, 111.76},  {254, 228.6, 187.96, 111.76},
    {266.7, 254, 228.6, 111.76},      {317.5, 279.4, 254, 111.76},
    {317.5, 317.5, 292.1, 111.76},    {317.5, 317.5, 292.1, 111.76},
    {317.5, 317.5, 292.1, 111.76},
}};

// Upper power limit (kW, inclusive) of rows 1-16; anything above the last is row 17.
constexpr std::array<double, 16> kEuPowerSteps = {2,    2.5, 3,  4,  5.5, 7.5, 11, 15,
                                                  18.5, 22,  30, 37, 45,  55,  75, 93};

// Columns: above 1500 rpm, above 1000 up to 1500, above 750 up to 1000, up to 750.
using EuRow = std::array<double, 4>;

constexpr std::array<EuRow, 17> kEuMinDiameters = {{
    {50, 50, 50, 50},
    {56, 56, 56, 56},
    {67, 67, 67, 67},
    {67, 71, 71, 90},
    {67, 80, 90, 100},
    {71, 90, 100, 118},
    {90, 106, 125, 140},
    {100, 125, 150, 160},
    {112, 140, 160, 180},
    {125, 160, 200, 200},
    {140, 180, 224, 250},
    {160, 200, 250, 280},
    {180, 224, 280, 350},
    {180, 280, 300, 400},
    {180, 300, 400, 400},
    {180, 380, 400, 400},
    {180, 380, 400, 400},
}};

// Index of the first inclusive upper limit that is not below `value`; the size of `steps`
// when the value lies above all of them.
template <std::size_t N>
std::size_t rowUpTo(const std::array<double, N>& steps, double value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (value <= steps[i]) return i;
  }
  return N;
}

std::size_t nemaSpeedClass(double speed) {
  if (speed <= 900) return 0;
  if (speed <= 1200) return 1;
  if (speed <= 1800) return 2;
  return 3;
}

std::size_t euSpeedColumn(double speed) {
  if (speed > 1500) return 0;
  if (speed > 1000) return 1;
  if (speed > 750) return 2;
  return 3;
}

}  // namespace

double getNema(int selector, double speed, double power) {
  const double hp = roundHalfAway(power * kKwToHp * 100) / 100;
  const std::size_t row = rowUpTo(kNemaHpSteps, hp);
  const std::size_t speedClass = nemaSpeedClass(speed);
  switch (selector) {
    case 1:
      return kNemaSet1[row][speedClass] * 0.9;
    case 2:
      return kNemaSet1[row][speedClass];
    case 3:
      return kNemaSet2[row][speedClass];
    default:
      return 0;
  }
}

double getEUMotorStandard(double speed, double power) {
  return kEuMinDiameters[rowUpTo(kEuPowerSteps, power)][euSpeedColumn(speed)];
}

}  // namespace quorvane::BeltDriveUtils
