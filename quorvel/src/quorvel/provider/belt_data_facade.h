// The application's one door to the belt data package's facade: created at start-up, owned by
// the application state, and the one catalogue load of the application.
#pragma once

#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace quorvel {

class BeltLibrary;
class QuorvaneBeltDataSdkProvider;

class BeltDataFacade {
 public:
  // Points the package at `assetRoot` (unless empty), routes its diagnostics into the
  // application's logging, and creates the facade, which reads the service-factor table.
  static std::unique_ptr<BeltDataFacade> create(const std::string& assetRoot);
  ~BeltDataFacade();

  // Opens the catalogues with the catalogue key; false when they could not be opened. Once
  // they are open with a key, asking again with that key (every new main frame does) opens
  // nothing again: a calculation may be reading them. Blocking; safe from any thread.
  bool loadBeltData(const std::string& key);

  // The design adapter over this facade's session and service-factor table.
  std::unique_ptr<QuorvaneBeltDataSdkProvider> openDesignSession(QObject* parent = nullptr) const;

 private:
  friend class QuorvaneBeltDataSdkProvider;

  explicit BeltDataFacade(std::shared_ptr<BeltLibrary> library);
  std::shared_ptr<BeltLibrary> _library;
  std::mutex _loadMutex;
  // The key the catalogues are open with; empty until a load succeeded.
  std::string _loadedKey;
};

}  // namespace quorvel
