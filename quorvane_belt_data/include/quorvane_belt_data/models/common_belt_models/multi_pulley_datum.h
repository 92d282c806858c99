#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "MULTIPULLEYDATA". Multi-pulley rating constants of one section.
struct MultiPulleyDatum {
  std::optional<std::string> section;     // "Section"
  std::optional<std::string> timfa;       // "TIMFA"
  std::optional<std::string> timfb;       // "TIMFB"
  std::optional<std::string> timfc;       // "TIMFC"
  std::optional<std::string> cf;          // "CF"
  std::optional<std::string> rg;          // "RG"
  std::optional<std::string> cbFactorI;   // "CBFactorI"
  std::optional<std::string> cbFactorO;   // "CBFactorO"
  std::optional<std::string> baseLength;  // "Base length [mm]"
  std::optional<std::string> k1;          // "K1"
  std::optional<std::string> k2;          // "K2"
  std::optional<std::string> k4;          // "K4"
  std::optional<std::string> rgs;         // "RGS"
  std::optional<std::string> rgf;         // "RGF"
  std::optional<std::string> rfs;         // "RFS"
  std::optional<std::string> rff;         // "RFF"

  // Reads one row object; a missing cell never fails by itself.
  static MultiPulleyDatum fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static MultiPulleyDatum fromCells(const CatalogueRow& row);

  bool operator==(const MultiPulleyDatum&) const = default;
};

}  // namespace quorvane
