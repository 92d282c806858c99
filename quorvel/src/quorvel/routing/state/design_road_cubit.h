// The flows of the design road between its pages, over the app-wide design and results holders
// and the router: Proceed on the design opens the results with the drawing, the results page
// starts its calculation, Back on the results waits for a running calculation before it
// returns to the design, and the pages that set the session drive up wait for it too (the
// session's edits wait for the calculation in the provider, so they would show a drive the
// running calculation still changes).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

class AppRouter;
class BeltResultCubit;
class DriveDesignCubit;

struct DesignRoadState {
  // A Back on the results waits for the running calculation: the location it was pressed on.
  std::optional<QString> leaveAfterCalculationFrom;

  bool operator==(const DesignRoadState&) const = default;
};

class DesignRoadCubit : public Cubit<DesignRoadState> {
 public:
  // Every reference must outlive the holder.
  DesignRoadCubit(BeltResultCubit& results, DriveDesignCubit& design, AppRouter& router,
                  QObject* parent = nullptr);

  // Proceed on the design: the drawing (PNG bytes) for the report, the saved project's record
  // when one (`id`) is edited, then the results page on top of the design.
  void openResults(QByteArray drawingPng, const std::optional<QString>& id);
  // The results page opens: the calculation of the design starts.
  void calculate();
  // Back on the results: returns to the design (the page below, else the design of `id`) at
  // once when no calculation runs; otherwise once it ends, and only if the results are still
  // the page shown. A Back while one waits adds nothing.
  void leaveResults(const std::optional<QString>& id);
  // Back on the design: the page below, else the belt selection it belongs to.
  void leaveDesign(const std::optional<QString>& id);

  bool isCalculating() const;
  // Runs `then` at once when no calculation runs, else once the running one has ended, while
  // `context` lives.
  void whenCalculationEnds(QObject* context, std::function<void()> then);

 private:
  void returnToDesign(const std::optional<QString>& id);

  BeltResultCubit& _results;
  DriveDesignCubit& _design;
  AppRouter& _router;
};

}  // namespace quorvel
