#pragma once

#include <memory>
#include <utility>

namespace quorvane {

class ShaftData;

// The catalogues of an engine's run in hand, held alive by the run: the candidates read them
// without going back to the provider (and its lock), and the copies handed out own nothing. The
// shaft catalogue is taken at the run's first bore check, so a run that checks none needs none
// loaded.
template <class Line>
class RunCatalogues {
 public:
  // Ends the run when it goes (also on an error), letting the catalogues go.
  class Run {
   public:
    explicit Run(RunCatalogues& held) : held_(held) {}
    ~Run() { held_.end(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    RunCatalogues& held_;
  };

  // Starts a run over `line`, which the caller keeps alive until the run ends; with `shafts`
  // the run's shaft catalogue is that one (held by the run) instead of a fetched one.
  [[nodiscard]] Run begin(const std::shared_ptr<const Line>& line,
                          std::shared_ptr<const ShaftData> shafts = nullptr) {
    line_ = std::shared_ptr<const Line>(std::shared_ptr<const Line>(), line.get());
    inRun_ = true;
    if (shafts) {
      shafts_ = std::shared_ptr<const ShaftData>(std::shared_ptr<const ShaftData>(), shafts.get());
      shaftsHeld_ = std::move(shafts);
    }
    return Run(*this);
  }

  // The run's line catalogue; empty outside a run.
  const std::shared_ptr<const Line>& line() const { return line_; }

  // The shaft catalogue the run took, else what `fetch` gives (taken for the rest of a run).
  template <class Fetch>
  std::shared_ptr<const ShaftData> shafts(Fetch&& fetch) const {
    if (shafts_) return shafts_;
    std::shared_ptr<const ShaftData> taken = std::forward<Fetch>(fetch)();
    if (inRun_ && taken) {
      shaftsHeld_ = taken;
      shafts_ = std::shared_ptr<const ShaftData>(std::shared_ptr<const ShaftData>(), taken.get());
    }
    return taken;
  }

 private:
  void end() {
    inRun_ = false;
    line_.reset();
    shafts_.reset();
    shaftsHeld_.reset();
  }

  std::shared_ptr<const Line> line_;
  bool inRun_ = false;
  mutable std::shared_ptr<const ShaftData> shaftsHeld_;
  mutable std::shared_ptr<const ShaftData> shafts_;
};

}  // namespace quorvane
