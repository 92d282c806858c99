// Every key the application keeps in the secure store (stored as "qvel_collection:<key>").
#pragma once

#include <array>

namespace quorvel::secure_store_keys {

// Configuration, written at start-up from the active flavour.
inline constexpr const char* appClientId = "appClientId";
inline constexpr const char* clientId = "clientId";
inline constexpr const char* clientSecret = "clientSecret";
inline constexpr const char* sk = "sk";

// Catalogue key fetched at the first sign-in ("" when the fetch failed).
inline constexpr const char* ec = "ec";

// The session: tokens, their claims and the sign-in answer.
inline constexpr const char* accessToken = "access_token";
inline constexpr const char* refreshToken = "refresh_token";
inline constexpr const char* idToken = "id_token";
inline constexpr const char* phoneNumber = "phone_number";
inline constexpr const char* iss = "iss";
inline constexpr const char* email = "email";
inline constexpr const char* emailVerified = "email_verified";
inline constexpr const char* username = "username";
inline constexpr const char* authTime = "auth_time";
inline constexpr const char* authExpires = "auth_expires";
inline constexpr const char* userId = "user_id";
inline constexpr const char* locale = "locale";
inline constexpr const char* userPoolId = "user_pool_id";

// Claim "sub" of the client token; nothing reads it.
inline constexpr const char* clientIdClaim = "client_id";

// Drive history: last synchronisation (seconds, as text) and the user's profile map (JSON).
inline constexpr const char* lastSyncTimestamp = "last_sync_timestamp";
// The user id whose box "last_sync_timestamp" was taken for: any other account pulls from the
// start.
inline constexpr const char* lastSyncAccount = "last_sync_account";
inline constexpr const char* profileMapKey = "profile_map_key";

// "true" once the landing page was passed.
inline constexpr const char* isFirstTimeUser = "isFirstTimeUser";

// The keys a session clear deletes, in order; client_id and the configuration survive it.
inline constexpr std::array<const char*, 13> sessionKeys = {
    accessToken, refreshToken, idToken,     phoneNumber, iss,    email,     emailVerified,
    username,    authTime,     authExpires, userId,      locale, userPoolId};

// Deleted at sign-out, once the server's sign-out call has returned.
inline constexpr std::array<const char*, 3> signOutKeys = {ec, lastSyncTimestamp, profileMapKey};

}  // namespace quorvel::secure_store_keys
