// The profile holder: the completion check after sign-in, creation, loading and saving for the
// profile screen, the photo check and sign-out. One per process.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "quorvel/profile/repos/profile_repo.h"
#include "quorvel/shared/state/bloc.h"
#include "quorvel/shared/state/loader_manager.h"

namespace quorvel {

struct FetchUserProfileEvent {
  // Asked while the user's projects are shown already: no busy overlay, the window stays usable.
  bool inBackground = false;
  bool operator==(const FetchUserProfileEvent&) const = default;
};
struct LoadProfileEvent {
  bool operator==(const LoadProfileEvent&) const = default;
};
struct CheckFormEvent {
  ProfileMap formMap;
  bool isUnitField = false;
  QString fieldKey{};
  std::optional<QString> fieldValue{};
  bool operator==(const CheckFormEvent&) const = default;
};
struct UpdateProfileEvent {
  ProfileMap profile;
  bool operator==(const UpdateProfileEvent&) const = default;
};
struct CreateProfileEvent {
  QString firstName, lastName, company, designation, dimension, power, force;
  std::optional<QString> photo{};
  bool operator==(const CreateProfileEvent&) const = default;
};
struct FirstNameChangedEvent {
  QString value;
  bool operator==(const FirstNameChangedEvent&) const = default;
};
struct LastNameChangedEvent {
  QString value;
  bool operator==(const LastNameChangedEvent&) const = default;
};
struct CompanyChangedEvent {
  QString value;
  bool operator==(const CompanyChangedEvent&) const = default;
};
struct DesignationChangedEvent {
  QString value;
  bool operator==(const DesignationChangedEvent&) const = default;
};
struct DimensionUomChangedEvent {
  QString value;
  bool operator==(const DimensionUomChangedEvent&) const = default;
};
struct PowerUomChangedEvent {
  QString value;
  bool operator==(const PowerUomChangedEvent&) const = default;
};
struct ForceUomChangedEvent {
  QString value;
  bool operator==(const ForceUomChangedEvent&) const = default;
};
// The picker gives the chosen file's path, or none when cancelled.
struct PickProfilePhotoEvent {
  std::function<std::optional<QString>()> picker;
  bool operator==(const PickProfilePhotoEvent&) const { return true; }
};
struct LogoutUserEvent {
  bool operator==(const LogoutUserEvent&) const = default;
};
struct ClearProfileEvent {
  bool operator==(const ClearProfileEvent&) const = default;
};
struct UnAuthorisedAccessEvent {
  bool operator==(const UnAuthorisedAccessEvent&) const = default;
};

using ProfileEvent =
    std::variant<FetchUserProfileEvent, LoadProfileEvent, CheckFormEvent, UpdateProfileEvent,
                 CreateProfileEvent, FirstNameChangedEvent, LastNameChangedEvent,
                 CompanyChangedEvent, DesignationChangedEvent, DimensionUomChangedEvent,
                 PowerUomChangedEvent, ForceUomChangedEvent, PickProfilePhotoEvent, LogoutUserEvent,
                 ClearProfileEvent, UnAuthorisedAccessEvent>;

struct ProfileState {
  enum class Kind {
    ProfileState,
    ProfileFetchRequestedState,
    ProfileLoadedState,
    // The profile could not be read (neither found nor "no profile yet"): shown as an error
    // with a retry, never as a missing profile.
    ProfileLoadFailedState,
    LoadProfileFromRepoState,
    UpdatedFormState,
    ProfileApiFailedState,
    ProfileUpdateSuccessState,
    ProfileCreationRequestedState,
    ProfileCreatedState,
    ProfileCreationFailureState,
    UnAutherizedState,
    UserLoggedOutState,
  };
  Kind kind = Kind::ProfileState;
  QString firstName{}, lastName{}, company{}, designation{};
  bool isValid = false;
  QString dimensionUom = "Inches";
  QString powerUom = "Horsepower";
  QString forceUom = "Newton";
  std::optional<bool> isProfileCompleted{};
  std::optional<QString> photo{};
  bool isValidImage = true;
  std::optional<ProfileMap> profileMap{};
  std::optional<ProfileMap> updatedProfileMap{};
  std::optional<bool> isProfileChanged{};
  std::optional<ProfileMap> requestMap{};  // the map being saved
  // A failed load: the service could not be reached (no connection, no answer, no secure
  // connection, a 5xx), as opposed to an answer that refused or could not be read.
  bool serviceUnreachable = false;
  QByteArray photoBytes{};

  bool is(Kind k) const { return kind == k; }
  // A plain state keeping the completion, the loaded map and the change flag.
  ProfileState copy() const;
  bool operator==(const ProfileState&) const = default;
};
using ProfileKind = ProfileState::Kind;

class ProfileBloc : public Bloc<ProfileEvent, ProfileState> {
 public:
  using EventLog = std::function<void(const std::string&)>;
  // `loader` counts the fetch, update and create of the profile for the window's busy overlay;
  // it outlives the holder.
  ProfileBloc(ProfileRepo& repo, LoaderManager& loader, QObject* parent = nullptr);

  ProfileRepo& repo() { return _repo; }

  static constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;

 private:
  QCoro::Task<> onFetch();
  QCoro::Task<> onLoad();
  QCoro::Task<> onUpdate(UpdateProfileEvent event);
  QCoro::Task<> onCreate(CreateProfileEvent event);
  QCoro::Task<> onLogout();
  void onCheckForm(const CheckFormEvent& event);
  void onPickPhoto(const PickProfilePhotoEvent& event);
  void emitKind(ProfileState::Kind kind);

  ProfileRepo& _repo;
  LoaderManager& _loader;
};

}  // namespace quorvel
