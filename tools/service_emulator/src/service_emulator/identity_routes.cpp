// Identity services: authentication, secrets, users, profiles, images, consent options and
// user consents. Error codes are the ones the application tells apart.
#include "service_emulator/crypto_util.h"
#include "service_emulator/emulator.h"
#include "service_emulator/route_helpers.h"

#include <regex>

namespace service_emulator {
namespace {

constexpr const char* kIssuer = "https://127.0.0.1/identity";
constexpr const char* kUserPoolId = "local-user-pool-1";
constexpr std::int64_t kMaxChangeAttempts = 5;

struct ConsentOptionDef {
  const char* id;
  const char* name;
};
constexpr ConsentOptionDef kConsentOptions[] = {
    {"opt-3f1a9c2e-analytics", "GoogleAnalytics"},
    {"opt-7b42d810-general", "GoogleGeneral"},
    {"opt-c95e06a4-tagmanager", "GoogleTagManager"},
};

struct User {
  std::string id;
  std::string email;
  std::string username;
  std::string phone;
  std::string locale;
  std::string passwordHash;
  bool verified = false;
  std::int64_t failedAttempts = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

std::optional<User> readUser(SqliteStatement& stmt) {
  if (!stmt.step()) {
    return std::nullopt;
  }
  User u;
  u.id = stmt.text(0);
  u.email = stmt.text(1);
  u.username = stmt.text(2);
  u.phone = stmt.text(3);
  u.locale = stmt.text(4);
  u.passwordHash = stmt.text(5);
  u.verified = stmt.integer(6) != 0;
  u.failedAttempts = stmt.integer(7);
  u.createdAt = stmt.integer(8);
  u.updatedAt = stmt.integer(9);
  return u;
}

constexpr const char* kUserColumns =
    "SELECT id, email, username, phone, locale, password_hash, "
    "verified, failed_attempts, created_at, updated_at FROM users";

std::optional<User> userByEmail(SqliteDb& db, const std::string& email) {
  auto stmt = db.prepare((std::string(kUserColumns) + " WHERE email = ?").c_str());
  stmt.bind(1, lowerCase(trim(email)));
  return readUser(stmt);
}

std::optional<User> userById(SqliteDb& db, const std::string& id) {
  auto stmt = db.prepare((std::string(kUserColumns) + " WHERE id = ?").c_str());
  stmt.bind(1, id);
  return readUser(stmt);
}

// The password rule of the application's sign-up form: at least 10 characters with a capital,
// a small letter, a digit and a special character.
bool meetsPasswordPolicy(const std::string& password) {
  static const std::string kSpecial = "~!@#$%^&*()_+{}|<>?\\;:./,=-[]`\"'";
  bool upper = false, lower = false, digit = false, special = false;
  for (char c : password) {
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
    special = special || kSpecial.find(c) != std::string::npos;
  }
  return password.size() >= 10 && upper && lower && digit && special;
}

bool isValidEmail(const std::string& email) {
  static const std::regex kPattern(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)");
  return email.size() <= 254 && std::regex_match(email, kPattern);
}

// Sends a fresh code of `kind` ("verification" or "reset") to the outbox; older codes of that
// kind stop working.
void sendCode(Emulator& em, const std::string& email, const std::string& kind) {
  const std::string code = randomDigits(6);
  const std::int64_t now = em.clock().now();
  em.db()
      .prepare("INSERT OR REPLACE INTO codes (email, kind, code, created_at) VALUES (?, ?, ?, ?)")
      .bind(1, email)
      .bind(2, kind)
      .bind(3, code)
      .bind(4, now)
      .run();
  const std::string subject =
      kind == "verification" ? "Verify your e-mail address" : "Reset your password";
  const std::string body = kind == "verification" ? "Your verification code is " + code + "."
                                                  : "Your password reset code is " + code + ".";
  em.db()
      .prepare(
          "INSERT INTO outbox (email, kind, code, subject, body, sent_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, email)
      .bind(2, kind)
      .bind(3, code)
      .bind(4, subject)
      .bind(5, body)
      .bind(6, now)
      .run();
}

struct StoredCode {
  std::string code;
  std::int64_t createdAt = 0;
};

std::optional<StoredCode> storedCode(Emulator& em, const std::string& email,
                                     const std::string& kind) {
  auto stmt = em.db().prepare("SELECT code, created_at FROM codes WHERE email = ? AND kind = ?");
  if (!stmt.bind(1, email).bind(2, kind).step()) {
    return std::nullopt;
  }
  return StoredCode{stmt.text(0), stmt.integer(1)};
}

void dropCode(Emulator& em, const std::string& email, const std::string& kind) {
  em.db()
      .prepare("DELETE FROM codes WHERE email = ? AND kind = ?")
      .bind(1, email)
      .bind(2, kind)
      .run();
}

void revokeRefreshTokens(Emulator& em, const std::string& userId) {
  em.db().prepare("UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ?").bind(1, userId).run();
}

void sendSuccess(httplib::Response& res) {
  Json body;
  body["message"] = "success";
  sendJson(res, 200, body);
}

// Access, id and refresh tokens for a user; `authTime` is the password sign-in's time and is
// carried unchanged through refreshes.
Json userTokens(Emulator& em, const User& user, std::int64_t authTime,
                const std::string& appClientId) {
  const std::int64_t now = em.clock().now();
  Json access;
  access["sub"] = user.id;
  access["token_use"] = "access";
  access["username"] = user.username;
  access["client_id"] = appClientId;
  access["iss"] = kIssuer;
  access["auth_time"] = authTime;
  access["iat"] = now;
  access["exp"] = now + em.options().accessTokenSeconds;
  access["jti"] = randomId();
  Json id;
  id["sub"] = user.id;
  id["token_use"] = "id";
  id["aud"] = appClientId;
  id["iss"] = kIssuer;
  id["email"] = user.email;
  id["email_verified"] = user.verified;
  id["phone_number"] = user.phone;
  id["auth_time"] = authTime;
  id["iat"] = now;
  id["exp"] = now + em.options().accessTokenSeconds;
  id["jti"] = randomId();
  const std::string refresh = base64UrlEncode(randomBytes(32));
  em.db()
      .prepare(
          "INSERT INTO refresh_tokens (token_hash, user_id, auth_time, created_at) "
          "VALUES (?, ?, ?, ?)")
      .bind(1, sha256Hex(refresh))
      .bind(2, user.id)
      .bind(3, authTime)
      .bind(4, now)
      .run();
  Json body;
  body["accessToken"] = em.issueToken(access);
  body["refreshToken"] = refresh;
  body["idToken"] = em.issueToken(id);
  return body;
}

using Request = httplib::Request;
using Response = httplib::Response;

// A token endpoint addressed to a user id: only the token's own user.
bool sameUser(const TokenClaims& claims, const std::string& userId, Response& res) {
  if (claims.subject != userId) {
    sendError(res, 403, "SRV_10403", "Forbidden", "the token belongs to another user");
    return false;
  }
  return true;
}

// A user-service endpoint without a token, addressed by the body's "email": 400 with
// "SRV_10001" for an unknown address. fn(req, res, body, user).
template <typename Fn>
Emulator::Handler accountRoute(Emulator& em, Fn fn) {
  return bodyRoute(em,
                   [&em, fn = std::move(fn)](const Request& req, Response& res, const Json& body) {
                     const auto user = userByEmail(em.db(), textMember(body, "email").value_or(""));
                     if (!user) {
                       sendError(res, 400, "SRV_10001", "No such user");
                       return;
                     }
                     fn(req, res, body, *user);
                   });
}

// A new password: 400 with "SRV_10010" when missing, "SRV_10014" when it misses the policy.
// True when it was refused (the answer is sent).
bool refusePassword(const std::string& password, Response& res) {
  if (password.empty()) {
    sendError(res, 400, "SRV_10010", "Password is missing");
    return true;
  }
  if (!meetsPasswordPolicy(password)) {
    sendError(res, 400, "SRV_10014", "Password does not meet the policy");
    return true;
  }
  return false;
}

void storePassword(Emulator& em, const std::string& userId, const std::string& password) {
  em.db()
      .prepare(
          "UPDATE users SET password_hash = ?, failed_attempts = 0, updated_at = ? WHERE id = ?")
      .bind(1, hashPassword(password, em.options().passwordHashCost))
      .bind(2, em.clock().now())
      .bind(3, userId)
      .run();
}

// The body's "profile": a non-empty object, else 400 and nullptr.
const Json* profileOf(const Json& body, Response& res) {
  const auto profile = body.find("profile");
  if (profile == body.end() || !profile->is_object() || profile->empty()) {
    sendError(res, 400, "SRV_10400", "profile cannot be empty");
    return nullptr;
  }
  return &*profile;
}

void registerAuthentication(Emulator& em) {
  auto& svr = em.server();
  svr.Post(identityPath("authentication", "app-login"),
           bodyRoute(em, [&em](const Request&, Response& res, const Json& body) {
             const auto clientId = textMember(body, "clientId").value_or("");
             const auto clientSecret = textMember(body, "clientSecret").value_or("");
             if (!em.settings().acceptsClient(clientId, clientSecret)) {
               sendError(res, 401, "SRV_10003", "Invalid client credentials");
               return;
             }
             const std::int64_t now = em.clock().now();
             Json claims;
             claims["sub"] = clientId;
             claims["token_use"] = "client";
             claims["client_id"] = clientId;
             claims["iss"] = kIssuer;
             claims["auth_time"] = now;
             claims["iat"] = now;
             claims["exp"] = now + em.options().appTokenSeconds;
             claims["jti"] = randomId();
             Json answer;
             answer["accessToken"] = em.issueToken(claims);
             answer["expiresIn"] = em.options().appTokenSeconds;
             answer["tokenType"] = "Bearer";
             sendJson(res, 200, answer);
           }));

  svr.Post(identityPath("authentication", "user-login"),
           bodyRoute(em, [&em](const Request& req, Response& res, const Json& body) {
             const auto email = textMember(body, "email").value_or("");
             const auto password = textMember(body, "password").value_or("");
             if (email.empty() || password.empty()) {
               sendError(res, 400, "SRV_10009", "E-mail and password are required");
               return;
             }
             const auto user = userByEmail(em.db(), email);
             if (!user || !verifyPassword(password, user->passwordHash)) {
               sendError(res, 401, "SRV_10002", "Incorrect e-mail or password");
               return;
             }
             if (!user->verified) {
               sendError(res, 403, "SRV_10022", "The e-mail address is not verified");
               return;
             }
             Json answer =
                 userTokens(em, *user, em.clock().now(), req.get_header_value("appClientId"));
             answer["userPoolId"] = kUserPoolId;
             answer["locale"] = user->locale.empty() ? "en-US" : user->locale;
             sendJson(res, 200, answer);
           }));

  svr.Post(identityPath("authentication", "refresh-user-token"),
           bodyRoute(em, [&em](const Request& req, Response& res, const Json& body) {
             const auto refresh = textMember(body, "refreshToken").value_or("");
             const auto email = textMember(body, "email").value_or("");
             auto stmt = em.db().prepare(
                 "SELECT user_id, auth_time, revoked FROM refresh_tokens WHERE token_hash = ?");
             if (refresh.empty() || !stmt.bind(1, sha256Hex(refresh)).step()) {
               sendError(res, 400, "SRV_10011", "Invalid refresh token");
               return;
             }
             const std::string userId = stmt.text(0);
             const std::int64_t authTime = stmt.integer(1);
             const bool revoked = stmt.integer(2) != 0;
             const auto user = userById(em.db(), userId);
             if (revoked || !user || user->email != lowerCase(trim(email))) {
               sendError(res, 400, "SRV_10011", "Invalid refresh token");
               return;
             }
             if (em.clock().now() - authTime >= em.options().refreshTokenSeconds) {
               sendError(res, 400, "SRV_10012", "Refresh token expired");
               return;
             }
             // Refresh tokens rotate: the one just used stops working.
             em.db()
                 .prepare("UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?")
                 .bind(1, sha256Hex(refresh))
                 .run();
             sendJson(res, 200,
                      userTokens(em, *user, authTime, req.get_header_value("appClientId")));
           }));

  svr.Post(identityPath("authentication", "user-logout"),
           userBodyRoute(em, [&em](const Request&, Response& res, const TokenClaims& claims,
                                   const Json& body) {
             const auto user = userById(em.db(), claims.subject);
             if (!user || user->email != lowerCase(trim(textMember(body, "email").value_or("")))) {
               sendError(res, 400, "SRV_10001", "No such user");
               return;
             }
             revokeRefreshTokens(em, user->id);
             em.db()
                 .prepare("INSERT OR IGNORE INTO revoked_tokens (jti, expires) VALUES (?, ?)")
                 .bind(1, claims.jti)
                 .bind(2, claims.expires)
                 .run();
             sendSuccess(res);
           }));
}

void registerSecrets(Emulator& em) {
  em.server().Get(identityPath("secret", "secrets/+([^/]+)"),
                  em.service([&em](const Request& req, Response& res) {
                    // Read with the app token of the client sign-in (a user token serves too).
                    if (!em.requireToken(req, res, {"client", "access"})) {
                      return;
                    }
                    const std::string name = req.matches[1];
                    if (!em.settings().knowsSecret(name)) {
                      sendError(res, 404, "SRV_10404", "No such secret");
                      return;
                    }
                    // Encrypted for the asking application: its client id is the key material.
                    const std::string encrypted = encryptValue(em.settings().catalogueKey,
                                                               req.get_header_value("appClientId"),
                                                               em.settings().secretKeyFiller);
                    Json answer;
                    answer[name] = base64Encode(encrypted);
                    sendJson(res, 200, answer);
                  }));
}

Json userAnswer(const User& user) {
  Json answer;
  answer["userId"] = user.id;
  answer["username"] = user.username;
  answer["email"] = user.email;
  answer["status"] = user.verified ? "CONFIRMED" : "UNCONFIRMED";
  answer["enabled"] = true;
  answer["verified"] = user.verified;
  answer["createdDate"] = isoTime(user.createdAt);
  answer["updatedDate"] = isoTime(user.updatedAt);
  return answer;
}

void registerUsers(Emulator& em) {
  auto& svr = em.server();
  svr.Post(identityPath("user", "users"),
           bodyRoute(em, [&em](const Request&, Response& res, const Json& body) {
             const std::string email = lowerCase(trim(textMember(body, "email").value_or("")));
             const std::string password = textMember(body, "password").value_or("");
             if (email.empty()) {
               sendError(res, 400, "SRV_10009", "E-mail address is missing");
               return;
             }
             if (!isValidEmail(email)) {
               sendError(res, 400, "SRV_10015", "E-mail address is invalid");
               return;
             }
             if (refusePassword(password, res)) {
               return;
             }
             if (userByEmail(em.db(), email)) {
               sendError(res, 400, "SRV_10007", "An account with this e-mail address exists");
               return;
             }
             User user;
             user.id = randomId();
             user.email = email;
             user.username = textMember(body, "username").value_or(user.id);
             user.phone = textMember(body, "phone").value_or("");
             user.locale = textMember(body, "locale").value_or("en-US");
             user.createdAt = user.updatedAt = em.clock().now();
             em.db()
                 .prepare(
                     "INSERT INTO users (id, email, username, phone, locale, password_hash, "
                     "verified, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)")
                 .bind(1, user.id)
                 .bind(2, user.email)
                 .bind(3, user.username)
                 .bind(4, user.phone)
                 .bind(5, user.locale)
                 .bind(6, hashPassword(password, em.options().passwordHashCost))
                 .bind(7, user.createdAt)
                 .bind(8, user.updatedAt)
                 .run();
             sendCode(em, email, "verification");
             sendJson(res, 200, userAnswer(user));
           }));

  svr.Post(
      identityPath("user", "users/+verify"),
      accountRoute(em, [&em](const Request&, Response& res, const Json& body, const User& user) {
        const auto code = storedCode(em, user.email, "verification");
        const auto secret = textMember(body, "secret").value_or("");
        if (!code || !constantTimeEquals(code->code, trim(secret))) {
          sendError(res, 400, "SRV_10416", "The verification code is not correct");
          return;
        }
        if (em.clock().now() - code->createdAt > em.options().codeSeconds) {
          sendError(res, 400, "SRV_10417", "The verification code has expired");
          return;
        }
        em.db()
            .prepare("UPDATE users SET verified = 1, updated_at = ? WHERE id = ?")
            .bind(1, em.clock().now())
            .bind(2, user.id)
            .run();
        dropCode(em, user.email, "verification");
        sendSuccess(res);
      }));

  svr.Post(identityPath("user", "users/+resend-verification"),
           accountRoute(em, [&em](const Request&, Response& res, const Json&, const User& user) {
             if (user.verified) {
               sendError(res, 400, "SRV_10023", "The e-mail address is already verified");
               return;
             }
             sendCode(em, user.email, "verification");
             sendSuccess(res);
           }));

  svr.Post(identityPath("user", "users/+reset-password"),
           accountRoute(em, [&em](const Request&, Response& res, const Json&, const User& user) {
             sendCode(em, user.email, "reset");
             sendSuccess(res);
           }));

  svr.Post(
      identityPath("user", "users/+set-password"),
      accountRoute(em, [&em](const Request&, Response& res, const Json& body, const User& user) {
        const auto code = storedCode(em, user.email, "reset");
        if (!code) {
          sendError(res, 400, "SRV_10419", "No password reset was requested");
          return;
        }
        if (em.clock().now() - code->createdAt > em.options().codeSeconds) {
          sendError(res, 400, "SRV_10417", "The code has expired");
          return;
        }
        // The code travels as a JSON integer, so a code with a leading zero arrives without
        // it: compare numerically.
        const auto secret = body.find("secret");
        const bool matches = secret != body.end() && secret->is_number_integer() &&
                             secret->get<std::int64_t>() == std::stoll(code->code);
        if (!matches) {
          sendError(res, 400, "SRV_10418", "The code is not correct");
          return;
        }
        const std::string password = textMember(body, "password").value_or("");
        if (refusePassword(password, res)) {
          return;
        }
        storePassword(em, user.id, password);
        dropCode(em, user.email, "reset");
        revokeRefreshTokens(em, user.id);
        sendSuccess(res);
      }));

  svr.Post(
      identityPath("user", "users/+([^/]+)/+change-password"),
      userBodyRoute(em, [&em](const Request& req, Response& res, const TokenClaims& claims,
                              const Json& body) {
        const std::string pathUser = req.matches[1];
        const auto user = userById(em.db(), pathUser);
        if (!user || claims.subject != pathUser ||
            textMember(body, "userId").value_or(pathUser) != pathUser) {
          sendError(res, 400, "SRV_10062", "No such user");
          return;
        }
        if (user->failedAttempts >= kMaxChangeAttempts) {
          sendError(res, 400, "IDP_10011", "Too many attempts");
          return;
        }
        if (!verifyPassword(textMember(body, "oldPassword").value_or(""), user->passwordHash)) {
          em.db()
              .prepare("UPDATE users SET failed_attempts = failed_attempts + 1 WHERE id = ?")
              .bind(1, user->id)
              .run();
          sendError(res, 400, "IDP_10008", "The current password is not correct");
          return;
        }
        const std::string password = textMember(body, "newPassword").value_or("");
        if (refusePassword(password, res)) {
          return;
        }
        storePassword(em, user->id, password);
        sendSuccess(res);
      }));
}

void registerProfiles(Emulator& em) {
  auto& svr = em.server();
  svr.Post(identityPath("profile", "profiles"),
           userBodyRoute(em, [&em](const Request&, Response& res, const TokenClaims& claims,
                                   const Json& body) {
             const Json* profile = profileOf(body, res);
             if (!profile ||
                 !sameUser(claims, textMember(body, "userId").value_or(claims.subject), res)) {
               return;
             }
             auto existing = em.db().prepare("SELECT 1 FROM profiles WHERE user_id = ?");
             if (existing.bind(1, claims.subject).step()) {
               // Creating over an existing profile would replace its keys (the history store's
               // key among them); the client must update instead.
               sendError(res, 409, "SRV_10019", "The user already has a profile");
               return;
             }
             const std::int64_t now = em.clock().now();
             em.db()
                 .prepare(
                     "INSERT INTO profiles (user_id, type, profile, created_at, updated_at) "
                     "VALUES (?, ?, ?, ?, ?)")
                 .bind(1, claims.subject)
                 .bind(2, textMember(body, "type").value_or("developer"))
                 .bind(3, profile->dump())
                 .bind(4, now)
                 .bind(5, now)
                 .run();
             Json answer;
             answer["id"] = claims.subject;
             answer["updatedDate"] = isoTime(now);
             answer["createdDate"] = isoTime(now);
             sendJson(res, 200, answer);
           }));

  svr.Get(identityPath("profile", "profiles/+([^/]+)"),
          userRoute(em, [&em](const Request& req, Response& res, const TokenClaims& claims) {
            if (!sameUser(claims, req.matches[1], res)) {
              return;
            }
            auto stmt = em.db().prepare(
                "SELECT type, profile, created_at, updated_at FROM profiles WHERE user_id = ?");
            if (!stmt.bind(1, claims.subject).step()) {
              sendError(res, 404, "SRV_10020", "The user has no profile");
              return;
            }
            // The answer is flat: the profile's entries sit beside the record's own members.
            Json answer;
            answer["userId"] = claims.subject;
            answer["createdDate"] = isoTime(stmt.integer(2));
            answer["updatedDate"] = isoTime(stmt.integer(3));
            answer["type"] = stmt.text(0);
            answer["image"] = nullptr;
            const Json profile = Json::parse(stmt.text(1), nullptr, false);
            if (profile.is_object()) {
              for (const auto& [key, value] : profile.items()) {
                if (!answer.contains(key)) {
                  answer[key] = value;
                }
              }
            }
            sendJson(res, 200, answer);
          }));

  svr.Put(identityPath("profile", "profiles/+([^/]+)"),
          userRoute(em, [&em](const Request& req, Response& res, const TokenClaims& claims) {
            if (!sameUser(claims, req.matches[1], res)) {
              return;
            }
            const auto body = jsonObjectBody(req, res);
            const Json* profile = body ? profileOf(*body, res) : nullptr;
            if (!profile) {
              return;
            }
            auto update = em.db().prepare(
                "UPDATE profiles SET type = ?, profile = ?, updated_at = ? WHERE user_id = ?");
            update.bind(1, textMember(*body, "type").value_or("developer"))
                .bind(2, profile->dump())
                .bind(3, em.clock().now())
                .bind(4, claims.subject)
                .run();
            if (em.db().changes() == 0) {
              sendError(res, 404, "SRV_10020", "The user has no profile");
              return;
            }
            sendSuccess(res);
          }));
}

void registerImages(Emulator& em) {
  auto& svr = em.server();
  // Upload of a profile picture: {"filename", "mimeType", "data": base64 of the bytes}. Only
  // gif, jpeg and png pictures up to 5 MiB are kept; the answer names the stored picture.
  svr.Post(identityPath("image", "images"),
           userBodyRoute(em, [&em](const Request&, Response& res, const TokenClaims& claims,
                                   const Json& body) {
             const std::string mime = textMember(body, "mimeType").value_or("");
             if (mime != "image/gif" && mime != "image/jpeg" && mime != "image/png") {
               sendError(res, 400, "SRV_10430", "mimeType not allowed");
               return;
             }
             const auto data = base64Decode(textMember(body, "data").value_or(""));
             if (!data || data->empty()) {
               sendError(res, 400, "SRV_10431", "data must be the picture in base64");
               return;
             }
             if (data->size() > 5u * 1024u * 1024u) {
               sendError(res, 413, "SRV_10432", "picture larger than 5 MB");
               return;
             }
             const std::string id = randomId();
             em.db()
                 .prepare(
                     "INSERT INTO images (id, user_id, mime, data, created_at) "
                     "VALUES (?, ?, ?, ?, ?)")
                 .bind(1, id)
                 .bind(2, claims.subject)
                 .bind(3, mime)
                 .bindBlob(4, *data)
                 .bind(5, em.clock().now())
                 .run();
             sendJson(res, 200, Json{{"imageId", id}});
           }));

  svr.Get(identityPath("image", "images/+([^/]+)"),
          userRoute(em, [&em](const Request& req, Response& res, const TokenClaims& claims) {
            auto stmt = em.db().prepare("SELECT 1 FROM images WHERE id = ? AND user_id = ?");
            if (!stmt.bind(1, req.matches[1]).bind(2, claims.subject).step()) {
              sendError(res, 404, "SRV_10404", "No such image");
              return;
            }
            const std::string host = req.get_header_value("Host");
            Json answer;
            answer["url"] = "https://" + (isLoopbackHost(host) ? host : "127.0.0.1") +
                            "/identity/image/images/" + std::string(req.matches[1]) + "/content";
            sendJson(res, 200, answer);
          }));

  // The picture itself: the download carries "Authorization: <pool>:<access token>:<app id>".
  svr.Get(identityPath("image", "images/+([^/]+)/+content"),
          em.service([&em](const Request& req, Response& res) {
            const std::string authorization = req.get_header_value("Authorization");
            const auto first = authorization.find(':');
            const auto last = authorization.rfind(':');
            std::optional<TokenClaims> claims;
            if (first != std::string::npos && last != first &&
                authorization.substr(0, first) == kUserPoolId &&
                authorization.substr(last + 1) == req.get_header_value("appClientId")) {
              claims = em.checkToken(authorization.substr(first + 1, last - first - 1), {"access"});
            }
            if (!claims) {
              sendError(res, 401, "SRV_10401", "Unauthorized", "missing or invalid Authorization");
              return;
            }
            auto stmt =
                em.db().prepare("SELECT mime, data FROM images WHERE id = ? AND user_id = ?");
            if (!stmt.bind(1, req.matches[1]).bind(2, claims->subject).step()) {
              sendError(res, 404, "SRV_10404", "No such image");
              return;
            }
            res.status = 200;
            res.set_content(stmt.blob(1), stmt.text(0).c_str());
          }));
}

void registerConsents(Emulator& em) {
  auto& svr = em.server();
  svr.Get(identityPath("consent-option", "options"),
          userRoute(em, [](const Request&, Response& res, const TokenClaims&) {
            Json data = Json::array();
            for (const auto& option : kConsentOptions) {
              Json o;
              o["categories"] = Json::array({"cookies"});
              o["content"] = Json::object({{"en-US", Json::object({{"title", option.name}})}});
              o["defaultLocale"] = "en-US";
              o["deleted"] = "false";
              o["isSystemCritical"] = "false";
              o["localesAvailable"] = Json::array({"en-US"});
              o["optionId"] = option.id;
              o["optionName"] = option.name;
              o["version"] = 1;
              o["createdDate"] = "2024-01-01T00:00:00.000Z";
              o["publishedDate"] = "2024-01-01T00:00:00.000Z";
              o["updatedDate"] = "2024-01-01T00:00:00.000Z";
              data.push_back(o);
            }
            Json answer;
            answer["data"] = data;
            answer["pagination"] = {
                {"next", nullptr}, {"prev", nullptr}, {"limit", 100}, {"offset", 0}};
            sendJson(res, 200, answer);
          }));

  svr.Get(identityPath("user-consent", "consents/+users/+([^/]+)"),
          userRoute(em, [&em](const Request& req, Response& res, const TokenClaims& claims) {
            if (!sameUser(claims, req.matches[1], res)) {
              return;
            }
            auto stmt = em.db().prepare(
                "SELECT option_id, status, consent_id, version, created_at, updated_at "
                "FROM consents WHERE user_id = ? ORDER BY created_at, option_id");
            stmt.bind(1, claims.subject);
            Json list = Json::array();
            while (stmt.step()) {
              Json c;
              c["optionId"] = stmt.text(0);
              c["userId"] = claims.subject;
              c["status"] = stmt.text(1);
              c["consentId"] = stmt.text(2);
              c["version"] = stmt.optionalText(3) ? Json(stmt.integer(3)) : Json(nullptr);
              c["updatedDate"] = isoTime(stmt.integer(5));
              c["createdDate"] = isoTime(stmt.integer(4));
              list.push_back(c);
            }
            if (list.empty()) {
              sendError(res, 404, "SRV_10001", "No consents on record");
              return;
            }
            sendJson(res, 200, list);
          }));

  svr.Post(identityPath("user-consent", "consents"),
           userBodyRoute(em, [&em](const Request&, Response& res, const TokenClaims& claims,
                                   const Json& body) {
             const auto entries = body.find("consentUser");
             if (entries == body.end() || !entries->is_array() || entries->empty()) {
               sendError(res, 400, "SRV_10400", "data cannot be empty");
               return;
             }
             for (const auto& entry : *entries) {
               const auto optionId =
                   entry.is_object() ? textMember(entry, "optionId") : std::nullopt;
               const auto status = entry.is_object() ? textMember(entry, "status") : std::nullopt;
               const bool knownOption =
                   optionId && std::any_of(std::begin(kConsentOptions), std::end(kConsentOptions),
                                           [&](const auto& o) { return *optionId == o.id; });
               const auto version = entry.is_object() ? entry.find("version") : entry.end();
               if (!knownOption || !status || (*status != "on" && *status != "off") ||
                   version == entry.end() || !version->is_number_integer()) {
                 sendError(res, 400, "SRV_10400", "Invalid consent entry",
                           "each entry needs a known optionId, an integer version and status "
                           "on/off");
                 return;
               }
             }
             const std::int64_t now = em.clock().now();
             Json answer = Json::array();
             for (const auto& entry : *entries) {
               const std::string optionId = entry["optionId"];
               auto existing = em.db().prepare(
                   "SELECT consent_id, created_at FROM consents "
                   "WHERE user_id = ? AND option_id = ?");
               std::string consentId = randomId();
               std::int64_t createdAt = now;
               if (existing.bind(1, claims.subject).bind(2, optionId).step()) {
                 consentId = existing.text(0);
                 createdAt = existing.integer(1);
               }
               em.db()
                   .prepare(
                       "INSERT OR REPLACE INTO consents (user_id, option_id, consent_id, status, "
                       "version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .bind(1, claims.subject)
                   .bind(2, optionId)
                   .bind(3, consentId)
                   .bind(4, entry["status"].get<std::string>())
                   .bind(5, entry["version"].get<std::int64_t>())
                   .bind(6, createdAt)
                   .bind(7, now)
                   .run();
               Json c;
               c["optionId"] = optionId;
               c["consentId"] = consentId;
               c["updatedDate"] = isoTime(now);
               c["createdDate"] = isoTime(createdAt);
               answer.push_back(c);
             }
             sendJson(res, 200, answer);
           }));
}

}  // namespace

void registerIdentityRoutes(Emulator& emulator) {
  registerAuthentication(emulator);
  registerSecrets(emulator);
  registerUsers(emulator);
  registerProfiles(emulator);
  registerImages(emulator);
  registerConsents(emulator);
}

}  // namespace service_emulator
