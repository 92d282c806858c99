#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "POWERRATINGCONSTANTS". Power-rating formula constants of one
// section; list cells hold coefficient sets.
struct PowerRatingConstant {
  std::optional<std::string> section;        // "Section"
  std::optional<std::string> w;              // "W"
  std::optional<std::string> n;              // "N"
  TextList a;                                // "A"
  TextList b;                                // "B"
  TextList c;                                // "C"
  TextList d;                                // "D"
  std::optional<std::string> mt;             // "Mt"
  TextList e;                                // "E"
  TextList f;                                // "F"
  TextList g;                                // "G"
  TextList h;                                // "H"
  TextList x;                                // "X"
  TextList j;                                // "J"
  TextList k;                                // "K"
  TextList l;                                // "L"
  std::optional<std::string> tw1;            // "TW1"
  std::optional<std::string> lkf;            // "Lkf"
  std::optional<std::string> bw;             // "BW"
  std::optional<std::string> k1;             // "K1"
  std::optional<std::string> k2;             // "K2"
  std::optional<std::string> k3;             // "K3"
  std::optional<std::string> k4;             // "K4"
  std::optional<std::string> k5;             // "K5"
  std::optional<std::string> k6;             // "K6"
  std::optional<std::string> exponent;       // "Exponent"
  std::optional<std::string> numberOfTeeth;  // "Number of teeth"

  // Reads one row object; a missing cell never fails by itself.
  static PowerRatingConstant fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static PowerRatingConstant fromCells(const CatalogueRow& row);

  bool operator==(const PowerRatingConstant&) const = default;
};

}  // namespace quorvane
