#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "RECOMMENDEDPULLEYDIAMETERS". One stock pulley size of a section;
// its list cells run parallel, one entry per width variant.
struct RecommendedPulleyDiameter {
  std::optional<std::string> section;         // "Section"
  std::optional<std::string> pitchDiameter;   // "Pitch diameter [mm]"
  std::optional<std::string> numberOfTeeth;   // "Number of teeth"
  TextList beltWidth;                         // "Belt width [mm]"
  std::optional<std::string> datumDiameter;   // "Datum diameter [mm]"
  TextList effectiveDiameter;                 // "Effective diameter [mm]"
  std::optional<std::string> flangeDiameter;  // "Flange diameter [mm]"
  TextList numberOfGrooves;                   // "Number of grooves"
  TextList nominalTaperLockBushFit;           // "Nominal taper-lock bush fit"
  TextList comment;                           // "Comment"
  TextList costs;                             // "Costs [$]"
  TextList dWidth;                            // "Dwidth [mm]"
  TextList minHoleSAE;                        // "MinHoleSAE [mm]"
  TextList maxHoleSAE;                        // "MaxHoleSAE[mm]"
  TextList minHoleMetric;                     // "MinHoleMetric [mm]"
  TextList maxHoleMetric;                     // "MaxHoleMetric[mm]"
  TextList flangeDia;                         // "Flange Dia [mm]"
  TextList pName;                             // "PName"
  TextList weightA;                           // "Weight[Kg]"
  TextList weightB;                           // "Weight [Kg]"
  TextList pdfDrawings;                       // "PDF-Drawings"
  TextList gFactor;                           // "G-Factor"
  TextList productLine;                       // "Product Line"
  TextList description;                       // "Description"
  TextList sap;                               // "SAP"
  TextList industryStandard;                  // "Industry Standard"
  std::vector<double> listPrice;              // "List Price (USD)"

  // Reads one row object; a missing cell never fails by itself.
  static RecommendedPulleyDiameter fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static RecommendedPulleyDiameter fromCells(const CatalogueRow& row);

  bool operator==(const RecommendedPulleyDiameter&) const = default;
};

}  // namespace quorvane
