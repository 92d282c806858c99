#include "quorvel/profile/repos/profile_repo.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRandomGenerator>

#include "vyrd/errors/errors.h"

namespace quorvel {

const std::vector<std::string>& ProfileRepo::profileKeys() {
  static const std::vector<std::string> keys{"userId",      "firstName", "lastname", "company",
                                             "designation", "dimension", "force",    "power",
                                             "imageId",     "phone",     "uniqueKey"};
  return keys;
}

ProfileMap ProfileRepo::fromJson(const vyrd::ProfileMap& json) {
  ProfileMap map;
  if (!json.is_object()) return map;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.value().is_string()) {
      map.insert(QString::fromStdString(it.key()),
                 QString::fromStdString(it.value().get<std::string>()));
    } else if (!it.value().is_null()) {
      map.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().dump()));
    }
  }
  return map;
}

vyrd::AuthenticationStoreDataResponse ProfileRepo::storedSession() const {
  return vyrd.authenticationManager().getAuthenticationStoreData();
}

vyrd::ApiResult ProfileRepo::failureResult(const std::exception_ptr& error) {
  vyrd::ApiResult result = vyrd::ApiResult::failure;
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const vyrd::UnauthorizedException& e) {
    result = vyrd::ApiResult::unauthorized;
    message = e.message();
  } catch (const vyrd::BaseException& e) {
    message = e.message();
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 401) result = vyrd::ApiResult::unauthorized;
    if (e.statusCode == 404 && e.code == "SRV_10020") result = vyrd::ApiResult::notFound;
    // The service's own words; never the request line, which names the account.
    message = !e.message.empty() ? e.message : e.error;
    if (message.empty()) message = "the service answered " + std::to_string(e.statusCode);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  const bool unreachable = isUnreachable(error);
  std::lock_guard lock(_failureMutex);
  _lastFailureMessage = std::move(message);
  _lastFailureUnreachable = unreachable;
  return result;
}

std::string ProfileRepo::lastFailureMessage() const {
  std::lock_guard lock(_failureMutex);
  return _lastFailureMessage;
}

bool ProfileRepo::lastFailureUnreachable() const {
  std::lock_guard lock(_failureMutex);
  return _lastFailureUnreachable;
}

bool ProfileRepo::isUnreachable(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const vyrd::HttpTransportError& e) {
    using Kind = vyrd::HttpTransportError::Kind;
    switch (e.kind()) {
      case Kind::connection:
      case Kind::timeout:
      case Kind::tls:
        return true;
      case Kind::status:
        return e.statusCode() >= 500;
      case Kind::other:
        return false;
    }
  } catch (const vyrd::HttpRequestError& e) {
    return e.statusCode >= 500;
  } catch (...) {
  }
  return false;
}

vyrd::ApiResult ProfileRepo::fetchUserProfile() {
  try {
    vyrd::ProfileGetRequest request{storedSession().userId, profileKeys()};
    auto call = [&] { return vyrd.profileManager().get(request); };
    const auto response = vyrdSdkProvider.handleApiCallBack(call);
    profileResponse = fromJson(response.profile);
    return vyrd::ApiResult::success;
  } catch (...) {
    return failureResult(std::current_exception());
  }
}

namespace {
vyrd::ProfileMap profileJson(const ProfileMap& map, const std::vector<std::string>& order) {
  vyrd::ProfileMap json = vyrd::Json::object();
  for (const auto& key : order) {
    const QString k = QString::fromStdString(key);
    if (map.contains(k)) json[key] = map.value(k).toStdString();
  }
  for (auto it = map.begin(); it != map.end(); ++it) {
    const std::string key = it.key().toStdString();
    if (!ProfileRepo::isLocalOnlyKey(it.key()) && !json.contains(key)) {
      json[key] = it.value().toStdString();
    }
  }
  return json;
}
}  // namespace

vyrd::ApiResult ProfileRepo::createProfile(const ProfileMap& map, const std::string& userId) {
  try {
    vyrd::ProfileCreateRequest request{"developer", profileJson(map, profileKeys()), userId};
    auto call = [&] { return vyrd.profileManager().create(request); };
    vyrdSdkProvider.handleApiCallBack(call);
    return vyrd::ApiResult::success;
  } catch (...) {
    // Only success and unauthorized lead anywhere particular after a creation.
    const vyrd::ApiResult result = failureResult(std::current_exception());
    return result == vyrd::ApiResult::unauthorized ? result : vyrd::ApiResult::failure;
  }
}

std::optional<vyrd::ProfileUpdateResponse> ProfileRepo::updateUserProfile(const std::string& userId,
                                                                          const ProfileMap& map) {
  vyrd::ProfileUpdateRequest request{userId, "developer", profileJson(map, profileKeys())};
  auto call = [&] { return vyrd.profileManager().update(request); };
  return vyrdSdkProvider.handleApiCallBack(call);
}

bool ProfileRepo::logoutUser() {
  vyrd::LogoutUserRequest request{storedSession().email};
  auto call = [&] { return vyrd.authenticationManager().logoutUser(request); };
  const auto answer = vyrdSdkProvider.handleApiCallBack(call);
  return answer && !answer->message.empty();
}

QString ProfileRepo::mimeTypeFor(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
  if (extension == "gif") return "image/gif";
  if (extension == "jpeg" || extension == "jpg") return "image/jpeg";
  if (extension == "png") return "image/png";
  return {};
}

std::optional<std::string> ProfileRepo::uploadPhoto(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const QString mime = mimeTypeFor(name);
  if (mime.isEmpty()) return std::nullopt;
  // The service's check compares the extension in lower case; the bytes keep their name.
  const qsizetype dot = name.lastIndexOf('.');
  const QString checkedName = name.left(dot + 1) + name.mid(dot + 1).toLower();
  try {
    vyrd::ImageUploadRequest request{checkedName.toStdString(), path.toStdString(),
                                     mime.toStdString()};
    auto call = [&] { return vyrd.imageManager().upload(request); };
    const auto answer = vyrdSdkProvider.handleApiCallBack(call);
    if (!answer || answer->imageId.empty() || answer->imageId == "null") return std::nullopt;
    return answer->imageId;
  } catch (...) {
    failureResult(std::current_exception());
    return std::nullopt;
  }
}

QString ProfileRepo::newUniqueKey() {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace quorvel
