#include "quorvel/routing/state/design_road_cubit.h"

#include <memory>
#include <utility>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/shell/state/app_router.h"

namespace quorvel {

namespace {

// Back: the page below; a page opened directly goes to the one it belongs to, the saved
// project's (`id`) or the new design's.
void back(AppRouter& router, const std::optional<QString>& id, Routes saved, Routes fresh) {
  if (router.pop()) return;
  if (id) {
    pushRoute(router, saved, {{"id", *id}});
  } else {
    goToRoute(router, fresh);
  }
}

}  // namespace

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
  back(_router, id, Routes::savedDriveDesign, Routes::driveDesign);
}

void DesignRoadCubit::leaveDesign(const std::optional<QString>& id) {
  back(_router, id, Routes::savedBeltTypeSelection, Routes::beltTypeSelection);
}

}  // namespace quorvel
