// What the routing holder needs of the stored session: whether one is stored, and clearing it.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace vyrd {
class VYRD;
}

namespace quorvel {

class SessionGateway {
 public:
  virtual ~SessionGateway() = default;
  // A user id and an access token are stored (absent counts as empty). May throw.
  virtual QCoro::Task<bool> isSignedIn() = 0;
  // Removes the authorisation from the identity client and deletes the stored session keys;
  // the catalogue key, sync marks and configuration keys stay. May throw.
  virtual QCoro::Task<void> clearSession() = 0;
};

// The gateway over the identity SDK; its store calls run off the UI thread.
std::unique_ptr<SessionGateway> makeVyrdSessionGateway(vyrd::VYRD& vyrd);

}  // namespace quorvel
