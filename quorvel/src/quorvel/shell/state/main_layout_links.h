// What the main frame needs of the drive-history and belt-selection holders: the offline start,
// the offline banner, opening and synchronising the user's store, the history holder's
// lost-session signal and the two sign-out resets. The features offer these through the root's
// providers; a frame without them skips those steps.
#pragma once

#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace quorvel {

class HistoryLink {
 public:
  virtual ~HistoryLink() = default;

  virtual bool isRepoInitialized() const = 0;
  virtual bool isSyncing() const = 0;
  // Opens the user's local history store from the profile map (its "userId" and "uniqueKey").
  virtual QCoro::Task<> initializeRepo(nlohmann::json profileMap) = 0;
  virtual QCoro::Task<> loadNonDeletedRecords() = 0;
  // Opens the user's store, loads its records and starts a synchronisation (a profile that has
  // just loaded or been created).
  virtual QCoro::Task<> openAndSync(nlohmann::json profileMap) = 0;
  // Whether records wait to be synchronised; a failed read counts as none.
  virtual QCoro::Task<bool> hasUnSyncedRecords() = 0;
  virtual void toggleBannerVisibilityStatus(bool visible) = 0;
  virtual void clear() = 0;
  // Calls `onExpired` for every new history state that says the session expired, while
  // `context` lives.
  virtual void listenTokenExpired(QObject* context, std::function<void()> onExpired) = 0;
};

class BeltSelectionLink {
 public:
  virtual ~BeltSelectionLink() = default;
  // Adds a new ClearBeltSelectionEvent to the belt selection holder.
  virtual void clearBeltSelection() = 0;
};

}  // namespace quorvel
