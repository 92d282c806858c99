#include "quorvel/belt_results/state/belt_result_state.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace quorvel {

const SolutionData* BeltResultState::selectedSolution() const {
  if (!selectedResultId || selectedResultId->empty()) return nullptr;
  const std::string& id = *selectedResultId;
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), index);
  if (error != std::errc() || end != id.data() + id.size()) return nullptr;
  const auto& list = solutions();
  return index < list.size() ? &list[index] : nullptr;
}

std::string BeltResultState::selectedRowKey() const {
  const SolutionData* row = selectedSolution();
  if (!row) return {};
  // The solution's own values; its row id and cost index depend on the other rows.
  const nlohmann::json key = {
      row->beltTypeName, row->beltPartNumber,      row->driveRDiameter, row->driveNDiameter,
      row->driveNSpeed,  row->beltSpeed,           row->overallLength,  row->annualEnergy,
      row->noiseLevel,   row->actualServiceFactor, row->overallWidth,   row->bushing,
      row->driveCost,    row->centerDistance,      row->isReducedLife,  row->isFriction};
  return key.dump();
}

}  // namespace quorvel
