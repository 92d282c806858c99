// The application's one door to the belt data package's facade: created at start-up, owned by
// the application state, and the catalogue load of the main frame.
#pragma once

#include <memory>
#include <string>

namespace quorvane {
class QuorvaneBeltData;
}

namespace quorvel {

class BeltDataFacade {
 public:
  // Points the package at `assetRoot` (unless empty), routes its diagnostics into the
  // application's logging, and creates the facade, which reads the service-factor table.
  static std::unique_ptr<BeltDataFacade> create(const std::string& assetRoot);
  ~BeltDataFacade();

  // Opens the catalogues with the catalogue key; false when they could not be opened.
  bool loadBeltData(const std::string& key);
  quorvane::QuorvaneBeltData& quorvaneBeltData() const { return *_facade; }
  // The same package facade, for the design adapter that shares it.
  const std::shared_ptr<quorvane::QuorvaneBeltData>& shared() const { return _facade; }

 private:
  explicit BeltDataFacade(std::shared_ptr<quorvane::QuorvaneBeltData> facade);
  std::shared_ptr<quorvane::QuorvaneBeltData> _facade;
};

}  // namespace quorvel
