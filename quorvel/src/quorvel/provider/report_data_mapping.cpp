#include "quorvel/provider/report_data_mapping.h"

#include "quorvane_belt_data/models/pdf_data.h"
#include "quorvel/provider/belt_library.h"

namespace quorvel {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

template <typename T>
ReportPair<double> numbers(const T& pair) {
  return {pair.item1, pair.item2};
}

template <typename T>
ReportPair<QString> texts(const T& pair) {
  return {text(pair.item1), text(pair.item2)};
}

}  // namespace

ReportData toReportData(const quorvane::PdfData& d) {
  ReportData r;
  r.categoryName = text(d.categoryName);
  r.isFriction = d.isFriction;
  r.powerLoad = d.powerLoad;
  r.operatingHubLoad = d.operatingHubLoad;
  r.installationHubLoad = d.installationHubLoad;
  r.requiredServiceFactor = d.requiredServiceFactor;
  r.actualServiceFactor = d.actualServiceFactor;
  r.centerDistance = d.centerDistance;
  r.noiseLevel = d.noiseLevel;
  r.annualEnergy = d.annualEnergy;
  r.energyCost = d.energyCost;
  r.beltSpeed = d.beltSpeed;
  r.beltMass = text(d.beltMass);
  r.pulleySpeeds = numbers(d.pulleySpeeds);
  r.installationTension = numbers(d.installationTension);
  r.pulleySizes = numbers(d.pulleySizes);
  r.tensionForce = numbers(d.tensionForce);
  r.flangeDiameters = numbers(d.flangeDiameters);
  r.tensionDeflection = d.tensionDeflection;
  r.pulleyWidths = numbers(d.pulleyWidths);
  r.spanLength = d.spanLength;
  r.tensionFrequency = numbers(d.tensionFrequency);
  r.toothPitch = d.toothPitch;
  r.pitchDiameters = numbers(d.pitchDiameters);
  r.sprocketPartNumbers = texts(d.sprocketPartNumbers);
  r.beltPartNumber = text(d.beltPartNumber);
  r.bushingPartNumbers = texts(d.bushingPartNumbers);
  r.powerRating = d.powerRating;
  r.shaftSizes = texts(d.shaftSizes);
  r.pulleyWeights = numbers(d.pulleyWeights);
  r.centerDistanceAllowances = numbers(d.centerDistanceAllowances);
  r.sapNumbers = {text(d.sapNumbers.item1), text(d.sapNumbers.item2), text(d.sapNumbers.item3)};
  r.notes = text(d.notes);
  return r;
}

ReportSolutionRow toReportSolutionRow(const SolutionData& s) {
  ReportSolutionRow r;
  r.beltTypeName = text(s.beltTypeName);
  r.beltPartNumber = text(s.beltPartNumber);
  r.driveRDiameter = s.driveRDiameter;
  r.driveNDiameter = s.driveNDiameter;
  r.bushing = text(s.bushing);
  r.annualEnergy = s.annualEnergy;
  r.centerDistance = s.centerDistance;
  r.driveNSpeed = s.driveNSpeed;
  r.actualServiceFactor = s.actualServiceFactor;
  r.noiseLevel = s.noiseLevel;
  r.beltSpeed = s.beltSpeed;
  r.overallWidth = s.overallWidth;
  r.overallLength = s.overallLength;
  r.driveCost = s.driveCost;
  r.isReducedLife = s.isReducedLife;
  r.isFriction = s.isFriction;
  return r;
}

std::vector<ReportSolutionRow> toReportSolutionRows(const std::vector<SolutionData>& rows) {
  std::vector<ReportSolutionRow> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(toReportSolutionRow(row));
  return out;
}

}  // namespace quorvel
