// The states of the belt selection holder. Each carries the model it was made with; every state
// is news to the listeners, except a failed fetch following another failed fetch.
#pragma once

#include <memory>
#include <string>

#include "quorvel/belt_selection/model/belt_state_model.h"

namespace quorvel {

struct BeltTypeSelectionState {
  enum class Kind {
    BeltStateInitial,
    BeltSelectionChangedState,
    HistoryFetchingSuccessState,
    HistoryFetchingFailedState,
  };
  Kind kind = Kind::BeltStateInitial;
  std::shared_ptr<BeltStateModel> model;
  // A failed fetch: what the user is told before returning to the dashboard.
  std::string failureMessage;

  bool is(Kind k) const { return kind == k; }
};

// Failed fetches compare equal to each other; every other new state object is published.
struct BeltSelectionNotification {
  static bool isNew(const BeltTypeSelectionState& current, const BeltTypeSelectionState& next,
                    bool sameObject) {
    using Kind = BeltTypeSelectionState::Kind;
    if (sameObject) return false;
    return !(current.is(Kind::HistoryFetchingFailedState) &&
             next.is(Kind::HistoryFetchingFailedState));
  }
};

}  // namespace quorvel
