#include "quorvel/routing/state/design_road_cubit.h"

#include <memory>
#include <utility>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/shell/state/app_router.h"

namespace quorvel {

DesignRoadCubit::DesignRoadCubit(BeltResultCubit& results, DriveDesignCubit& design,
                                 AppRouter& router, QObject* parent)
    : Cubit(DesignRoadState{}, parent), _results(results), _design(design), _router(router) {}

void DesignRoadCubit::openResults(QByteArray drawingPng, const std::optional<QString>& id) {
  _results.updateDriveLayoutImage(std::move(drawingPng));
  if (id) {
    _results.setHistoryData(_design.state().historyEntity);
    pushRoute(_router, Routes::savedBeltResults, {{"id", *id}});
  } else {
    pushRoute(_router, Routes::beltResult);
  }
}

void DesignRoadCubit::calculate() {
  _results.calculateDesign(_design.state());
}

bool DesignRoadCubit::isCalculating() const {
  return _results.state().isLoading;
}

void DesignRoadCubit::whenCalculationEnds(QObject* context, std::function<void()> then) {
  if (!isCalculating()) {
    then();
    return;
  }
  auto subscription = std::make_shared<Subscription>();
  *subscription = _results.listen(
      context, [subscription, then = std::move(then)](const BeltResultState& state) {
        if (state.isLoading || !subscription->isActive()) return;
        subscription->cancel();
        then();
      });
}

void DesignRoadCubit::leaveResults(const std::optional<QString>& id) {
  if (!isCalculating()) {
    returnToDesign(id);
    return;
  }
  if (state().leaveAfterCalculationFrom) return;
  const QString shownAt = _router.currentLocation();
  emitState(DesignRoadState{shownAt});
  whenCalculationEnds(this, [this, id, shownAt] {
    emitState(DesignRoadState{});
    if (_router.currentLocation() == shownAt) returnToDesign(id);
  });
}

void DesignRoadCubit::returnToDesign(const std::optional<QString>& id) {
  if (_router.pop()) return;
  // Opened directly: the design it belongs to.
  if (id) {
    pushRoute(_router, Routes::savedDriveDesign, {{"id", *id}});
  } else {
    goToRoute(_router, Routes::driveDesign);
  }
}

void DesignRoadCubit::leaveDesign(const std::optional<QString>& id) {
  if (_router.pop()) return;
  // Opened directly: the belt selection it belongs to.
  if (id) {
    pushRoute(_router, Routes::savedBeltTypeSelection, {{"id", *id}});
  } else {
    goToRoute(_router, Routes::beltTypeSelection);
  }
}

}  // namespace quorvel
