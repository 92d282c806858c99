// The one reading of what a failed drive-history request says about the project it carried,
// for the saves and the synchronisation alike.
#pragma once

#include <exception>

namespace quorvel {

enum class ServiceRefusal {
  // Not a refusal: no answer, a malformed answer, a service error (5xx), the local store, a
  // request held back because another account signed in. The project may or may not be stored.
  none,
  // The session is gone (401, or an unauthorised error of either SDK): nothing was stored.
  lostSession,
  // The request itself can never be stored (400, 413, 422, or the SDK's own check before
  // sending): nothing was stored, by this sending or any earlier one of the same body.
  body,
  // The service has no record under the id (404).
  notFound,
  // Any other 4xx (too many requests, a timeout, forbidden): it may pass, and says nothing of
  // what is stored.
  passing,
};

ServiceRefusal serviceRefusalOf(const std::exception_ptr& error);

}  // namespace quorvel
