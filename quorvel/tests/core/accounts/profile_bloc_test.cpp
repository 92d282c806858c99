// The profile holder against the local emulator: completion check, creation, load, change
// detection, save, the photo check and sign-out.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/accounts/identity_fixture.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "vyrd/errors/errors.h"

namespace quorvel_test {
namespace {

using quorvel::ProfileBloc;
using quorvel::ProfileMap;
using quorvel::ProfileRepo;
using quorvel::ProfileState;
using quorvel::testing::waitUntil;
using ProfileKind = ProfileState::Kind;

class ProfileBlocTest : public IdentityTest {
 protected:
  ProfileBlocTest() {
    bloc.listen(nullptr, [this](const ProfileState& s) { kinds.push_back(s.kind); });
  }
  bool idle() {
    return waitUntil([&] { return !bloc.isBusy(); });
  }
  void signedInUser(const std::string& email) {
    registerUser(email);
    signIn(email);
    store->add("ec", "catalogue-key");
    store->add("last_sync_timestamp", "0");
    store->add("profile_map_key", "{}");
  }
  void create(const char* first = "Ada") {
    bloc.add(quorvel::CreateProfileEvent{first, "Lovelace", "Acme", "Engineer", "Millimetre",
                                         "Kilowatts", "Lbs"});
    ASSERT_TRUE(idle());
    ASSERT_TRUE(bloc.state().is(ProfileKind::ProfileCreatedState));
  }
  ProfileRepo repo{*vyrd};
  quorvel::LoaderManager loader;
  ProfileBloc bloc{repo, loader};
  std::vector<ProfileKind> kinds;
};

TEST_F(ProfileBlocTest, OnlyTheNoProfileAnswerOpensCreationAndOtherFailuresAreErrors) {
  signedInUser("new@example.com");
  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileLoadedState));
  EXPECT_EQ(bloc.state().isProfileCompleted, false);
  EXPECT_FALSE(repo.userProfileMap);

  // A server error is not "no profile": nothing may lead to a new store key.
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 10}});
  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileLoadFailedState));
  EXPECT_FALSE(bloc.state().isProfileCompleted);
  bloc.add(quorvel::LoadProfileEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileLoadFailedState));
  emulator.clearFaults();

  emulator.setFaults({{"unauthorizedOnCall", 1}});
  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::UnAutherizedState));
}

TEST_F(ProfileBlocTest, CreatesThenLoadsTheProfileWithTheStoreKeyAndUnits) {
  signedInUser("cr@example.com");
  bloc.add(quorvel::FirstNameChangedEvent{"  "});
  bloc.add(quorvel::LastNameChangedEvent{"Lovelace"});
  EXPECT_FALSE(bloc.state().isValid);
  bloc.add(quorvel::FirstNameChangedEvent{"Ada"});
  EXPECT_TRUE(bloc.state().isValid);
  create();
  const ProfileMap created = *bloc.state().profileMap;
  EXPECT_EQ(created.value("uniqueKey").size(), 44);
  EXPECT_EQ(created.value("userId"), QString::fromStdString(*store->get("user_id")));
  // The units and names are known at once, before any fetch.
  ASSERT_TRUE(repo.userProfileMap);
  EXPECT_EQ(repo.userProfileMap->value("dimension"), "Millimetre");
  EXPECT_EQ(repo.userProfileMap->value("power"), "Kilowatts");

  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::ProfileLoadedState));
  EXPECT_EQ(bloc.state().isProfileCompleted, true);
  EXPECT_EQ(bloc.state().profileMap->value("email"), "cr@example.com");
  EXPECT_EQ(bloc.state().profileMap->value("uniqueKey"), created.value("uniqueKey"));

  bloc.add(quorvel::LoadProfileEvent{});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::LoadProfileFromRepoState));
  EXPECT_EQ(bloc.state().dimensionUom, "Millimetre");
  EXPECT_EQ(bloc.state().powerUom, "Kilowatts");
  EXPECT_EQ(bloc.state().forceUom, "Lbs");
  EXPECT_EQ(repo.userProfileMap->value("firstName"), "Ada");
}

TEST_F(ProfileBlocTest, ChangeDetectionAndSaveWithoutLocalOnlyEntries) {
  signedInUser("ed@example.com");
  create();
  const std::string pictureId = emulator.addImage("ed@example.com", "PNGBYTES", "image/png");
  auto stored = repo.fetchUserProfile();
  ASSERT_EQ(stored, vyrd::ApiResult::success);
  bloc.add(quorvel::LoadProfileEvent{});
  ASSERT_TRUE(idle());
  const ProfileMap loaded = *bloc.state().profileMap;

  struct Case {
    const char* key;
    QString value;
    bool changed;
  } cases[] = {{"firstName", "Ada2", true},
               {"firstName", "Ada", false},  // back to the loaded value
               {"firstName", "", false},     // a blank name cannot be saved
               {"company", "Other", true}};
  for (const auto& c : cases) {
    ProfileMap form = loaded;
    form.insert(c.key, c.value);
    bloc.add(quorvel::CheckFormEvent{form, false, {}, {}});
    EXPECT_EQ(bloc.state().isProfileChanged, c.changed) << c.key << "=" << c.value.toStdString();
  }
  ProfileMap form = loaded;
  bloc.add(quorvel::CheckFormEvent{form, true, "power", QString("Horsepower")});
  EXPECT_EQ(bloc.state().powerUom, "Horsepower");
  bloc.add(quorvel::CheckFormEvent{form, true, "language", QString("x")});
  EXPECT_EQ(bloc.state().powerUom, "Horsepower");
  const auto before = kinds.size();
  bloc.add(quorvel::CheckFormEvent{form, true, "colour", QString("x")});
  EXPECT_EQ(kinds.size(), before);

  ProfileMap toSave = loaded;
  toSave.insert("company", "Saved Co");
  toSave.insert("imageUrl", "https://example.invalid/p.png");
  bloc.add(quorvel::UpdateProfileEvent{toSave});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::ProfileUpdateSuccessState));
  EXPECT_EQ(repo.userProfileMap->value("company"), "Saved Co");
  vyrd::ProfileGetRequest raw{*store->get("user_id"), {"company", "email", "imageUrl"}};
  const auto saved = vyrd->profileManager().get(raw).profile;
  EXPECT_EQ(saved["company"], "Saved Co");
  EXPECT_TRUE(saved["email"].is_null());
  EXPECT_TRUE(saved["imageUrl"].is_null());
  (void)pictureId;
}

// Every failure of a profile call, whether the repository or the holder met it, goes through
// the repository's one translation: the same result for the same failure, and its message kept
// for the holder (never the request line, which names the account).
TEST_F(ProfileBlocTest, EveryFailureGoesThroughTheRepositorysOneTranslation) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    vyrd::ApiResult result;
    std::string message;
  } cases[] = {
      {"unauthorised", std::make_exception_ptr(vyrd::UnauthorizedException("t", "session ended")),
       vyrd::ApiResult::unauthorized, "session ended"},
      {"401",
       std::make_exception_ptr(
           vyrd::HttpRequestError("t", "https://h/u/me@x", "GET", 401, "token expired", "C1", "e")),
       vyrd::ApiResult::unauthorized, "token expired"},
      {"no profile",
       std::make_exception_ptr(vyrd::HttpRequestError("t", "https://h/u/me@x", "GET", 404,
                                                      "no profile", "SRV_10020", "")),
       vyrd::ApiResult::notFound, "no profile"},
      {"other 404",
       std::make_exception_ptr(
           vyrd::HttpRequestError("t", "https://h/u/me@x", "GET", 404, "", "SRV_1", "missing")),
       vyrd::ApiResult::failure, "missing"},
      {"500",
       std::make_exception_ptr(
           vyrd::HttpRequestError("t", "https://h/u/me@x", "GET", 500, "server down", "", "")),
       vyrd::ApiResult::failure, "server down"},
      {"local", std::make_exception_ptr(std::runtime_error("disk full")), vyrd::ApiResult::failure,
       "disk full"},
      {"unknown", std::make_exception_ptr(42), vyrd::ApiResult::failure, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repo.failureResult(c.error), c.result) << c.name;
    EXPECT_EQ(repo.lastFailureMessage(), c.message) << c.name;
  }

  // The holder's own calls (saving, signing out) end in the repository's translation too.
  signedInUser("tr@example.com");
  create();
  bloc.add(quorvel::LoadProfileEvent{});
  ASSERT_TRUE(idle());
  repo.failureResult(std::make_exception_ptr(42));
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 10}});
  bloc.add(quorvel::UpdateProfileEvent{*bloc.state().profileMap});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileApiFailedState));
  EXPECT_FALSE(repo.lastFailureMessage().empty());
  repo.failureResult(std::make_exception_ptr(42));
  bloc.add(quorvel::LogoutUserEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileApiFailedState));
  EXPECT_FALSE(repo.lastFailureMessage().empty());
  emulator.clearFaults();
}

TEST_F(ProfileBlocTest, PhotoChecksTypeAndSize) {
  QTemporaryDir dir;
  auto file = [&](const QString& name, qint64 size) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(size);
    return dir.filePath(name);
  };
  struct Case {
    std::optional<QString> path;
    bool valid;
    bool becomesPhoto;
  } cases[] = {
      {file("a.JPG", 10), true, true},
      {file("b.bmp", 10), false, false},
      {file("noextension", 10), false, false},
      {file("exact.png", ProfileBloc::kMaxPhotoBytes), true, true},
      {file("big.png", ProfileBloc::kMaxPhotoBytes + 1), false, false},
      {std::nullopt, true, false},  // cancelled: the previous photo stays
  };
  std::optional<QString> photo;
  for (const auto& c : cases) {
    auto picker = [p = c.path] { return p; };
    bloc.add(quorvel::PickProfilePhotoEvent{picker});
    if (c.becomesPhoto) photo = c.path;
    EXPECT_EQ(bloc.state().isValidImage, c.valid) << c.path.value_or("-").toStdString();
    EXPECT_EQ(bloc.state().photo, photo);
  }
}

TEST_F(ProfileBlocTest, SignOutDeletesLocalKeysOnlyWhenTheServiceConfirmedIt) {
  signedInUser("so@example.com");
  create();
  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(repo.userProfileMap);

  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 10}});
  bloc.add(quorvel::LogoutUserEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::ProfileApiFailedState));
  EXPECT_EQ(store->get("ec"), "catalogue-key");
  EXPECT_TRUE(store->get("profile_map_key"));
  EXPECT_TRUE(store->get("access_token"));
  EXPECT_TRUE(repo.userProfileMap);
  emulator.clearFaults();

  bloc.add(quorvel::LogoutUserEvent{});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(bloc.state().is(ProfileKind::UserLoggedOutState));
  for (const char* key : {"ec", "last_sync_timestamp", "profile_map_key", "access_token"}) {
    EXPECT_FALSE(store->get(key)) << key;
  }
  EXPECT_FALSE(repo.userProfileMap);

  // The next user on this machine starts from nothing.
  bloc.add(quorvel::ClearProfileEvent{});
  EXPECT_EQ(bloc.state(), ProfileState{});
  signedInUser("next@example.com");
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 10}});
  bloc.add(quorvel::FetchUserProfileEvent{});
  ASSERT_TRUE(idle());
  EXPECT_FALSE(repo.userProfileMap);
}

}  // namespace
}  // namespace quorvel_test

namespace quorvel_test {
namespace {

TEST(ProfilePhotoMimeTypeTest, ComesFromTheCheckedExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.gif", "image/gif"},
      {"a.jpeg", "image/jpeg"},
      {"a.jpg", "image/jpeg"},
      {"a.JPG", "image/jpeg"},
      {"a.png", "image/png"},
      {"x.y.PNG", "image/png"},
      {"a.svg", ""},
      {"a.pdf", ""},
      {"png", ""},
  };
  for (const auto& [name, mime] : cases) {
    EXPECT_EQ(quorvel::ProfileRepo::mimeTypeFor(name), QString(mime)) << name;
  }
}

class ProfilePhotoUploadTest : public IdentityTest {
 protected:
  bool idle() {
    return waitUntil([&] { return !bloc.isBusy(); });
  }
  quorvel::ProfileRepo repo{*vyrd};
  quorvel::LoaderManager loader;
  quorvel::ProfileBloc bloc{repo, loader};
};

TEST_F(ProfilePhotoUploadTest, PickedPhotoIsUploadedWithTheCreatedProfileAndServedBack) {
  registerUser("photo@example.com");
  signIn("photo@example.com");
  QTemporaryDir folder;
  // A real PNG, named in capitals: the check passes it and the mime type comes from it.
  const QString path = folder.filePath("Portrait.PNG");
  const QByteArray bytes = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  bloc.add(quorvel::CreateProfileEvent{"Ada", "Lovelace", "", "", "Inches", "Horsepower", "Newton",
                                       path});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::ProfileCreatedState));
  const QString imageId = bloc.state().profileMap->value("imageId");
  EXPECT_FALSE(imageId.isEmpty());

  // The profile screen's load downloads the same picture.
  bloc.add(quorvel::LoadProfileEvent{});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::LoadProfileFromRepoState));
  EXPECT_EQ(bloc.state().profileMap->value("imageId"), imageId);
  EXPECT_EQ(bloc.state().photoBytes, bytes);
}

TEST_F(ProfilePhotoUploadTest, AFailedUploadStillCreatesTheProfileWithoutAPicture) {
  registerUser("nophoto@example.com");
  signIn("nophoto@example.com");
  QTemporaryDir folder;
  const QString missing = folder.filePath("gone.png");  // deleted after it was picked
  bloc.add(quorvel::CreateProfileEvent{"Ada", "Lovelace", "", "", "Inches", "Horsepower", "Newton",
                                       missing});
  ASSERT_TRUE(idle());
  ASSERT_TRUE(bloc.state().is(ProfileKind::ProfileCreatedState));
  EXPECT_FALSE(bloc.state().profileMap->contains("imageId"));
}

TEST_F(ProfilePhotoUploadTest, TheServiceRefusesAnythingButAPicture) {
  registerUser("mime@example.com");
  signIn("mime@example.com");
  QTemporaryDir folder;
  const QString path = folder.filePath("note.png");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  auto& images = vyrd->imageManager();
  EXPECT_THROW(images.upload({"note.png", path.toStdString(), "text/plain"}),
               vyrd::HttpRequestError);
  const auto stored = images.upload({"note.png", path.toStdString(), "image/png"});
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->imageId.empty());
}

}  // namespace
}  // namespace quorvel_test
