// The user's profile at the identity service. Blocking calls (run them off the UI thread);
// the maps are shared with the holder on the UI thread.
#pragma once

#include <QMap>
#include <QString>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "vyrd/profile/profile_records.h"
#include "vyrd/provider/api_result.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "vyrd/vyrd.h"

namespace quorvel {

using ProfileMap = QMap<QString, QString>;

class ProfileRepo {
 public:
  // The entries the service keeps, in the order they are asked for.
  static const std::vector<std::string>& profileKeys();
  // Kept only on this machine; never sent to the service.
  static bool isLocalOnlyKey(const QString& key) { return key == "email" || key == "imageUrl"; }

  explicit ProfileRepo(vyrd::VYRD& vyrd) : vyrd(vyrd), vyrdSdkProvider(vyrd) {}

  // The map of a successful fetch replaces profileResponse; "no profile yet" is the service's
  // 404 with "SRV_10020" only.
  vyrd::ApiResult fetchUserProfile();
  vyrd::ApiResult createProfile(const ProfileMap& map, const std::string& userId);
  // Errors propagate. Local-only entries are left out of the request.
  std::optional<vyrd::ProfileUpdateResponse> updateUserProfile(const std::string& userId,
                                                               const ProfileMap& map);
  // Signs out at the service; true only when the service confirmed it (the SDK then cleared
  // the session). Errors propagate.
  bool logoutUser();
  vyrd::AuthenticationStoreDataResponse storedSession() const;

  // Uploads the picked picture; its image id, or none when it could not be uploaded. The
  // mime type comes from the checked extension.
  std::optional<std::string> uploadPhoto(const QString& path);
  // "image/gif", "image/jpeg" or "image/png" for the allowed extensions (any case); empty
  // for anything else.
  static QString mimeTypeFor(const QString& fileName);

  // A new drive-history store key: 32 random bytes, URL-safe Base64 with padding.
  static QString newUniqueKey();

  static ProfileMap fromJson(const vyrd::ProfileMap& json);

  // The one translation of this repository's failures (also of those its calls let through to
  // the holder): the design's result, and the failure's message kept in lastFailureMessage. A
  // 401 or an unauthorised error is unauthorized; the service's 404 with "SRV_10020" notFound.
  vyrd::ApiResult failureResult(const std::exception_ptr& error);
  // The message of the last failure failureResult translated; empty when it had none.
  std::string lastFailureMessage() const;
  // Whether the last failure failureResult translated means the service could not be reached:
  // no connection (refused, reset), no answer in time, a secure connection that could not be
  // made, or a service error (5xx).
  bool lastFailureUnreachable() const;
  static bool isUnreachable(const std::exception_ptr& error);

  vyrd::VYRD& vyrd;
  vyrd::VyrdSdkProvider vyrdSdkProvider;
  // The last successful profile fetch's map.
  std::optional<ProfileMap> profileResponse;
  // What the design and result screens read for the unit preferences; emptied at sign-out so
  // the next user never sees the previous user's map or store key.
  std::optional<ProfileMap> userProfileMap;

 private:
  mutable std::mutex _failureMutex;
  std::string _lastFailureMessage;
  bool _lastFailureUnreachable = false;
};

}  // namespace quorvel
