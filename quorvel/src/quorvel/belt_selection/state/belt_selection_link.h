// The main frame's reach into the belt selection: the reset at sign-out.
#pragma once

#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"
#include "quorvel/shell/state/main_layout_links.h"

namespace quorvel {

class BeltTypeSelectionLink : public BeltSelectionLink {
 public:
  explicit BeltTypeSelectionLink(BeltTypeSelectionBloc& bloc) : _bloc(bloc) {}
  void clearBeltSelection() override { _bloc.add(ClearBeltSelectionEvent{}); }

 private:
  BeltTypeSelectionBloc& _bloc;
};

}  // namespace quorvel
