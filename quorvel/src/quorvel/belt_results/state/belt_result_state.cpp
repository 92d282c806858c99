#include "quorvel/belt_results/state/belt_result_state.h"

#include <charconv>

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

}  // namespace quorvel
