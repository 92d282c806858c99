// The saved projects as the screens see them: the full list and the recent list, newest first,
// and the flags of loading, empty history, lost session and the offline banner. States are
// never compared: every emitted copy reaches the listeners.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

struct DriveHistoryState {
  // The live records of the open box whose status is not "deleted", newest modification first.
  std::vector<std::shared_ptr<DriveHistoryEntity>> historyList;
  // The first 10 of historyList.
  std::vector<std::shared_ptr<DriveHistoryEntity>> recentHistoryList;
  bool isLoading = false;
  bool shouldShowEmptyPlaceHolder = false;
  bool isTokenExpired = false;
  bool shouldShowOfflineBanner = false;
  // Why the user's store could not be read (wrong key, damaged file); empty when it could.
  // Nothing is wiped: the screens say so instead of showing an empty history.
  std::string storeError;
  // The store's file is damaged: it can be recovered (recoverDamagedStore).
  bool storeRecoverable = false;
  // Records of the store that could not be read and are kept aside (not in historyList).
  std::size_t unreadableRecordCount = 0;
  // The lists hold what the store held at a refresh; false until the first one (nothing to show
  // yet) and after sign-out.
  bool listsLoaded = false;
  // A synchronisation is under way. isLoading says so at its start too, but a list refresh that
  // ends meanwhile clears that; the screens show a running synchronisation beside the lists.
  bool isSyncing = false;
  // Why the last synchronisation failed, in words for the user; empty once one succeeds.
  std::string syncError;

  DriveHistoryState copyWith(
      std::optional<std::vector<std::shared_ptr<DriveHistoryEntity>>> historyList = std::nullopt,
      std::optional<std::vector<std::shared_ptr<DriveHistoryEntity>>> recentHistoryList =
          std::nullopt,
      std::optional<bool> isLoading = std::nullopt,
      std::optional<bool> shouldShowEmptyPlaceHolder = std::nullopt,
      std::optional<bool> isTokenExpired = std::nullopt,
      std::optional<bool> shouldShowOfflineBanner = std::nullopt) const {
    DriveHistoryState next = *this;
    if (historyList) next.historyList = std::move(*historyList);
    if (recentHistoryList) next.recentHistoryList = std::move(*recentHistoryList);
    if (isLoading) next.isLoading = *isLoading;
    if (shouldShowEmptyPlaceHolder) next.shouldShowEmptyPlaceHolder = *shouldShowEmptyPlaceHolder;
    if (isTokenExpired) next.isTokenExpired = *isTokenExpired;
    if (shouldShowOfflineBanner) next.shouldShowOfflineBanner = *shouldShowOfflineBanner;
    return next;
  }
};

}  // namespace quorvel
