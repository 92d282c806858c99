/*
 * Turns the screens' events into profile states. Handlers that need the service first emit a
 * requested state, then run the blocking repository calls in a lambda given to offThread, and
 * choose the outcome state when the coroutine resumes. Those lambdas work on the repository and on
 * copies of the event data and hand back a plain result; userProfileMap is written after the
 * await. Form edits and the photo check run synchronously on a copy of the current state.
 */
#include "quorvel/profile/state/profile_bloc.h"

#include <QFileInfo>

#include "quorvel/shared/secure_storage/secure_store_keys.h"
#include "quorvel/shared/state/loader_manager.h"

namespace quorvel {

// An edit after a finished request goes back to the plain kind, so an outcome such as
// ProfileCreationFailureState is not carried along. The picked photo's path and isValidImage stay.
ProfileState ProfileState::copy() const {
  ProfileState next = *this;
  next.kind = ProfileKind::ProfileState;
  next.updatedProfileMap.reset();
  next.requestMap.reset();
  next.photoBytes.clear();
  return next;
}

namespace {
bool bothNames(const QString& first, const QString& last) {
  return !first.trimmed().isEmpty() && !last.trimmed().isEmpty();
}
}  // namespace

// Registers one handler for each event type. withLoader wraps work that should show the busy
// overlay; LoadProfileEvent is passed on bare because onLoad wraps its own call, and wrapping it
// here as well would count it twice.
ProfileBloc::ProfileBloc(ProfileRepo& repo, LoaderManager& loader, QObject* parent)
    : Bloc(ProfileState{}, parent), _repo(repo), _loader(loader) {
  on<FetchUserProfileEvent>([this](const FetchUserProfileEvent& e) {
    auto op = [this] { return onFetch(); };
    if (e.inBackground) return op();
    return withLoader(op, _loader);
  });
  on<LoadProfileEvent>([this](const LoadProfileEvent&) { return onLoad(); });
  on<CheckFormEvent>([this](const CheckFormEvent& e) { onCheckForm(e); });
  on<UpdateProfileEvent>([this](const UpdateProfileEvent& e) {
    auto op = [this, e] { return onUpdate(e); };
    return withLoader(op, _loader);
  });
  on<CreateProfileEvent>([this](const CreateProfileEvent& e) {
    auto op = [this, e] { return onCreate(e); };
    return withLoader(op, _loader);
  });
  on<FirstNameChangedEvent>([this](const FirstNameChangedEvent& e) {
    auto next = state().copy();
    next.firstName = e.value;
    // state() still has the old first name until emitState, so the check takes the new one from
    // the event. With "Lee" as last name, deleting the first name's last letter gives
    // bothNames("", "Lee") and isValid false at once.
    next.isValid = bothNames(e.value, state().lastName);
    emitState(next);
  });
  on<LastNameChangedEvent>([this](const LastNameChangedEvent& e) {
    auto next = state().copy();
    next.lastName = e.value;
    next.isValid = bothNames(state().firstName, e.value);
    emitState(next);
  });
  on<CompanyChangedEvent>([this](const CompanyChangedEvent& e) {
    auto next = state().copy();
    next.company = e.value;
    emitState(next);
  });
  on<DesignationChangedEvent>([this](const DesignationChangedEvent& e) {
    auto next = state().copy();
    next.designation = e.value;
    emitState(next);
  });
  on<DimensionUomChangedEvent>([this](const DimensionUomChangedEvent& e) {
    auto next = state().copy();
    next.dimensionUom = e.value;
    emitState(next);
  });
  on<PowerUomChangedEvent>([this](const PowerUomChangedEvent& e) {
    auto next = state().copy();
    next.powerUom = e.value;
    emitState(next);
  });
  on<ForceUomChangedEvent>([this](const ForceUomChangedEvent& e) {
    auto next = state().copy();
    next.forceUom = e.value;
    emitState(next);
  });
  on<PickProfilePhotoEvent>([this](const PickProfilePhotoEvent& e) { onPickPhoto(e); });
  on<LogoutUserEvent>([this](const LogoutUserEvent&) {
    auto op = [this] { return onLogout(); };
    return withLoader(op, _loader);
  });
  on<ClearProfileEvent>([this](const ClearProfileEvent&) {
    // The next user must never see this user's map or store key.
    _repo.userProfileMap.reset();
    _repo.profileResponse.reset();
    emitState(ProfileState{});
  });
  on<UnAuthorisedAccessEvent>(
      [this](const UnAuthorisedAccessEvent&) { emitKind(ProfileKind::UnAutherizedState); });
}

// Starts from a default ProfileState, so what the previous state held is gone afterwards: maps,
// names and photo are empty, isValid is false and the units are Inches, Horsepower and Newton.
// Handlers that must pass data on fill a ProfileState themselves.
void ProfileBloc::emitKind(ProfileKind kind) {
  ProfileState next;
  next.kind = kind;
  emitState(next);
}

// Answers whether the user has a profile: isProfileCompleted is true on success, false on
// notFound, and stays unset on failure or a lost session, so a failed request is not taken for a
// missing profile.
QCoro::Task<> ProfileBloc::onFetch() {
  emitKind(ProfileKind::ProfileFetchRequestedState);
  ProfileRepo* repo = &_repo;
  struct Fetched {
    vyrd::ApiResult result = vyrd::ApiResult::failure;
    std::string email;
    bool unreachable = false;
  };
  auto call = [repo] {
    Fetched fetched;
    fetched.result = repo->fetchUserProfile();
    // Read in the same call, straight after the fetch, because the repository remembers just the
    // last failure it translated and a later one would overwrite it.
    fetched.unreachable =
        fetched.result == vyrd::ApiResult::failure && repo->lastFailureUnreachable();
    fetched.email = repo->storedSession().email;
    return fetched;
  };
  const Fetched fetched = co_await offThread(this, call);
  const vyrd::ApiResult result = fetched.result;
  const std::string& email = fetched.email;
  if (result == vyrd::ApiResult::success) _repo.userProfileMap = _repo.profileResponse;
  ProfileState next;
  switch (result) {
    case vyrd::ApiResult::unauthorized:
      emitKind(ProfileKind::UnAutherizedState);
      break;
    case vyrd::ApiResult::success: {
      ProfileMap copy = _repo.userProfileMap.value_or(ProfileMap{});
      copy.insert("email", QString::fromStdString(email));
      next.kind = ProfileKind::ProfileLoadedState;
      next.isProfileCompleted = true;
      next.profileMap = copy;
      next.updatedProfileMap = copy;
      emitState(next);
      break;
    }
    case vyrd::ApiResult::notFound:
      next.kind = ProfileKind::ProfileLoadedState;
      next.isProfileCompleted = false;
      emitState(next);
      break;
    case vyrd::ApiResult::failure:
      next.kind = ProfileKind::ProfileLoadFailedState;
      next.serviceUnreachable = fetched.unreachable;
      emitState(next);
      break;
  }
}

// Unlike onFetch, this also brings the photo and the unit preferences, and stores the map with the
// email and image URL added; updateUserProfile leaves both out of its request.
QCoro::Task<> ProfileBloc::onLoad() {
  emitKind(ProfileKind::ProfileFetchRequestedState);
  ProfileRepo* repo = &_repo;
  struct Loaded {
    vyrd::ApiResult result = vyrd::ApiResult::failure;
    ProfileMap map;
    QByteArray photo;
  };
  auto call = [repo] {
    Loaded loaded;
    loaded.result = repo->fetchUserProfile();
    if (loaded.result != vyrd::ApiResult::success) return loaded;
    loaded.map = repo->profileResponse.value_or(ProfileMap{});
    loaded.map.insert("email", QString::fromStdString(repo->storedSession().email));
    const QString imageId = loaded.map.value("imageId");
    if (!imageId.isEmpty()) {
      try {
        auto& images = repo->vyrd.imageManager();
        vyrd::ImageGetRequest request{imageId.toStdString()};
        auto details = [&] { return images.getDetails(request); };
        const std::string url = repo->vyrdSdkProvider.handleApiCallBack(details).url;
        // Added before the download, so a failed download still leaves the URL in the map while
        // photo stays empty.
        loaded.map.insert("imageUrl", QString::fromStdString(url));
        const std::string bytes = images.download(url);
        loaded.photo = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
      } catch (...) {
        // Unless the session is gone, the profile is shown without its photo.
        if (repo->failureResult(std::current_exception()) == vyrd::ApiResult::unauthorized) {
          loaded.result = vyrd::ApiResult::unauthorized;
        }
      }
    }
    return loaded;
  };
  // call is captured by reference; it lives in onLoad's frame, which stays suspended until work
  // has finished, so the reference holds for the whole await.
  auto work = [this, &call]() -> QCoro::Task<Loaded> { co_return co_await offThread(this, call); };
  const Loaded loaded = co_await withLoader(work, _loader);
  ProfileState next;
  switch (loaded.result) {
    case vyrd::ApiResult::unauthorized:
      emitKind(ProfileKind::UnAutherizedState);
      break;
    case vyrd::ApiResult::success:
      _repo.userProfileMap = loaded.map;
      next.kind = ProfileKind::LoadProfileFromRepoState;
      next.profileMap = loaded.map;
      next.updatedProfileMap = loaded.map;
      next.photoBytes = loaded.photo;
      // The default is used when the key is absent: a map without "power" gives "Horsepower",
      // while a stored empty string is kept as it is.
      next.dimensionUom = loaded.map.value("dimension", "Inches");
      next.powerUom = loaded.map.value("power", "Horsepower");
      next.forceUom = loaded.map.value("force", "Newton");
      emitState(next);
      break;
    case vyrd::ApiResult::notFound:
      next.kind = ProfileKind::ProfileLoadedState;
      next.isProfileCompleted = false;
      emitState(next);
      break;
    case vyrd::ApiResult::failure:
      emitKind(ProfileKind::ProfileLoadFailedState);
      break;
  }
}

// Compares the form with the loaded map and emits the result as isProfileChanged. The comparison
// walks the loaded entries, so a key found just in the form does not count as a change, and
// without a loaded map the flag is false.
void ProfileBloc::onCheckForm(const CheckFormEvent& e) {
  bool changed = false;
  if (state().profileMap) {
    for (auto it = state().profileMap->begin(); it != state().profileMap->end(); ++it) {
      if (!e.formMap.contains(it.key()) || e.formMap.value(it.key()) != it.value()) changed = true;
    }
  }
  // An emptied name overrides the comparison: with company changed and firstName "", the flag ends
  // false.
  if ((e.formMap.contains("firstName") && e.formMap.value("firstName").isEmpty()) ||
      (e.formMap.contains("lastname") && e.formMap.value("lastname").isEmpty())) {
    changed = false;
  }
  // The whole state is kept rather than copy(), which would drop the loaded photo bytes while the
  // user is still editing.
  ProfileState next = state();
  next.kind = ProfileKind::UpdatedFormState;
  if (e.isUnitField) {
    if (e.fieldKey == "dimension") {
      next.dimensionUom = e.fieldValue.value_or(state().dimensionUom);
    } else if (e.fieldKey == "power") {
      next.powerUom = e.fieldValue.value_or(state().powerUom);
    } else if (e.fieldKey == "force") {
      next.forceUom = e.fieldValue.value_or(state().forceUom);
    } else if (e.fieldKey != "language") {
      // An unknown key ends here without a new state; "language" passes because it has no unit
      // member to set but its change still has to be reported.
      return;
    }
  }
  next.isProfileChanged = changed;
  next.updatedProfileMap = e.formMap;
  emitState(next);
}

QCoro::Task<> ProfileBloc::onUpdate(UpdateProfileEvent event) {
  ProfileState requested;
  requested.kind = ProfileKind::ProfileFetchRequestedState;
  requested.requestMap = event.profile;
  emitState(requested);
  ProfileRepo* repo = &_repo;
  const ProfileMap map = event.profile;
  enum class Outcome { saved, failed, unauthorized };
  auto call = [repo, map] {
    try {
      const auto userId = repo->storedSession().userId.value_or("");
      const auto answer = repo->updateUserProfile(userId, map);
      // Returning without an exception is not enough: an absent answer or one with an empty
      // message counts as failed.
      return answer && !answer->message.empty() ? Outcome::saved : Outcome::failed;
    } catch (...) {
      return repo->failureResult(std::current_exception()) == vyrd::ApiResult::unauthorized
                 ? Outcome::unauthorized
                 : Outcome::failed;
    }
  };
  const Outcome outcome = co_await offThread(this, call);
  ProfileState next;
  next.requestMap = map;
  if (outcome == Outcome::unauthorized) {
    emitKind(ProfileKind::UnAutherizedState);
    co_return;
  }
  if (outcome == Outcome::failed) {
    next.kind = ProfileKind::ProfileApiFailedState;
    emitState(next);
    co_return;
  }
  _repo.userProfileMap = map;
  next.kind = ProfileKind::ProfileUpdateSuccessState;
  next.profileMap = map;
  next.updatedProfileMap = map;
  next.isProfileCompleted = true;
  next.dimensionUom = map.value("dimension", "Inches");
  next.powerUom = map.value("power", "Horsepower");
  next.forceUom = map.value("force", "Newton");
  emitState(next);
}

QCoro::Task<> ProfileBloc::onCreate(CreateProfileEvent event) {
  emitKind(ProfileKind::ProfileCreationRequestedState);
  ProfileRepo* repo = &_repo;
  // The second name's key is "lastname", with a small n, as in onCheckForm. The unique key is
  // drawn anew for each attempt, so a retry carries a different one.
  ProfileMap map{{"firstName", event.firstName}, {"lastname", event.lastName},
                 {"company", event.company},     {"designation", event.designation},
                 {"dimension", event.dimension}, {"force", event.force},
                 {"power", event.power},         {"uniqueKey", ProfileRepo::newUniqueKey()}};
  const std::optional<QString> photo = event.photo;
  auto call = [repo, map, photo]() mutable {
    const std::string userId = repo->storedSession().userId.value_or("");
    map.insert("userId", QString::fromStdString(userId));
    // A photo that could not be uploaded does not stop the creation; one that was uploaded
    // is the profile's picture from now on.
    if (photo) {
      if (const auto imageId = repo->uploadPhoto(*photo)) {
        map.insert("imageId", QString::fromStdString(*imageId));
      }
    }
    // The completed copy travels back with the result, since the outer map lacks userId and
    // imageId.
    return std::make_pair(repo->createProfile(map, userId), map);
  };
  const auto [result, created] = co_await offThread(this, call);
  if (result == vyrd::ApiResult::success) {
    // The screens opened next (results units, report settings) read the repository's map.
    _repo.userProfileMap = created;
    mutableState().isProfileCompleted = true;
    ProfileState next;
    next.kind = ProfileKind::ProfileCreatedState;
    // Taken from the event: the requested state emitted at the start already put the units in
    // state() back to their defaults.
    next.dimensionUom = event.dimension;
    next.powerUom = event.power;
    next.forceUom = event.force;
    next.isProfileCompleted = true;
    next.profileMap = created;
    next.updatedProfileMap = created;
    emitState(next);
  } else if (result == vyrd::ApiResult::unauthorized) {
    emitKind(ProfileKind::UnAutherizedState);
  } else {
    emitKind(ProfileKind::ProfileCreationFailureState);
  }
}

// A cancelled pick keeps the photo chosen before and clears an earlier refusal by setting
// isValidImage back to true.
void ProfileBloc::onPickPhoto(const PickProfilePhotoEvent& event) {
  const std::optional<QString> picked = event.picker ? event.picker() : std::nullopt;
  auto next = state().copy();
  if (picked) {
    const QFileInfo file(*picked);
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    // Text after the last dot: "a.b.PNG" gives "PNG", and a name without a dot gives an empty
    // extension, which is refused. The list is matched exactly, so "Png" is refused too.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    static const QStringList allowed{"gif", "jpeg", "jpg", "png", "GIF", "JPEG", "JPG", "PNG"};
    // The limit is inclusive: 5 * 1024 * 1024 = 5242880 bytes pass, one more is refused. A refused
    // file leaves the earlier photo in place.
    if (!allowed.contains(extension) || file.size() > kMaxPhotoBytes) {
      next.isValidImage = false;
      emitState(next);
      return;
    }
    next.photo = *picked;
  }
  next.isValidImage = true;
  emitState(next);
}

// Local data goes in two steps, both after the service's confirmation: the stored keys in the
// worker, the maps once the coroutine resumes. The other outcomes leave the maps as they are.
QCoro::Task<> ProfileBloc::onLogout() {
  emitKind(ProfileKind::ProfileFetchRequestedState);
  ProfileRepo* repo = &_repo;
  enum class Outcome { signedOut, unconfirmed, unauthorized };
  auto call = [repo] {
    try {
      if (!repo->logoutUser()) return Outcome::unconfirmed;
      // Only together with the session the service ended: never a signed-in user without
      // a catalogue key.
      auto& store = *repo->vyrd.store();
      store.del(secure_store_keys::ec);
      store.del(secure_store_keys::lastSyncTimestamp);
      store.del(secure_store_keys::profileMapKey);
      return Outcome::signedOut;
    } catch (...) {
      return repo->failureResult(std::current_exception()) == vyrd::ApiResult::unauthorized
                 ? Outcome::unauthorized
                 : Outcome::unconfirmed;
    }
  };
  const Outcome outcome = co_await offThread(this, call);
  if (outcome == Outcome::unauthorized) {
    emitKind(ProfileKind::UnAutherizedState);
  } else if (outcome == Outcome::unconfirmed) {
    emitKind(ProfileKind::ProfileApiFailedState);
  } else {
    _repo.userProfileMap.reset();
    _repo.profileResponse.reset();
    emitKind(ProfileKind::UserLoggedOutState);
  }
}

}  // namespace quorvel
