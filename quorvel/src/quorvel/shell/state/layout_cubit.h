// The window-width class: exactly one of four flags is true once the width was classified.
#pragma once

#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

struct LayoutState {
  bool isMediumScreen = false;      // above 768, up to 992 logical pixels
  bool isLargeScreen = false;       // above 992, up to 1200
  bool isExtraLargeScreen = false;  // above 1200
  bool isSmallScreen = false;       // up to 768

  bool operator==(const LayoutState&) const = default;
};

class LayoutCubit : public Cubit<LayoutState> {
 public:
  explicit LayoutCubit(QObject* parent = nullptr) : Cubit(LayoutState{}, parent) {}

  // Classifies the window width (logical pixels); a boundary belongs to the smaller class.
  void calcScreen(double width) {
    LayoutState next;
    if (width > 1200) {
      next.isExtraLargeScreen = true;
    } else if (width > 992) {
      next.isLargeScreen = true;
    } else if (width > 768) {
      next.isMediumScreen = true;
    } else {
      next.isSmallScreen = true;
    }
    emitState(next);
  }
};

}  // namespace quorvel
