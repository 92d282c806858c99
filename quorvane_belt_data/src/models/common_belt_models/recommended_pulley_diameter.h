#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "RECOMMENDEDPULLEYDIAMETERS". One stock pulley size of a section;
// its list cells run parallel, one entry per width variant.
struct RecommendedPulleyDiameter {
  std::optional<std::string> section;                // "Section"
  std::optional<std::string> pitchDiameter;          // "Pitch diameter [mm]"
  std::optional<std::string> numberOfTeeth;          // "Number of teeth"
  std::vector<std::string> beltWidth;                // "Belt width [mm]"
  std::optional<std::string> datumDiameter;          // "Datum diameter [mm]"
  std::vector<std::string> effectiveDiameter;        // "Effective diameter [mm]"
  std::optional<std::string> flangeDiameter;         // "Flange diameter [mm]"
  std::vector<std::string> numberOfGrooves;          // "Number of grooves"
  std::vector<std::string> nominalTaperLockBushFit;  // "Nominal taper-lock bush fit"
  std::vector<std::string> comment;                  // "Comment"
  std::vector<std::string> costs;                    // "Costs [$]"
  std::vector<std::string> dWidth;                   // "Dwidth [mm]"
  std::vector<std::string> minHoleSAE;               // "MinHoleSAE [mm]"
  std::vector<std::string> maxHoleSAE;               // "MaxHoleSAE[mm]"
  std::vector<std::string> minHoleMetric;            // "MinHoleMetric [mm]"
  std::vector<std::string> maxHoleMetric;            // "MaxHoleMetric[mm]"
  std::vector<std::string> flangeDia;                // "Flange Dia [mm]"
  std::vector<std::string> pName;                    // "PName"
  std::vector<std::string> weightA;                  // "Weight[Kg]"
  std::vector<std::string> weightB;                  // "Weight [Kg]"
  std::vector<std::string> pdfDrawings;              // "PDF-Drawings"
  std::vector<std::string> gFactor;                  // "G-Factor"
  std::vector<std::string> productLine;              // "Product Line"
  std::vector<std::string> description;              // "Description"
  std::vector<std::string> sap;                      // "SAP"
  std::vector<std::string> industryStandard;         // "Industry Standard"
  std::vector<double> listPrice;                     // "List Price (USD)"

  // Reads one row object; a missing cell never fails by itself.
  static RecommendedPulleyDiameter fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static RecommendedPulleyDiameter fromCells(const CatalogueRow& row);

  bool operator==(const RecommendedPulleyDiameter&) const = default;
};

}  // namespace quorvane
