// The save of a new project (the design on screen, or a copy of a saved one), in this order:
//   1. the request is checked as the SDK checks it, and the session signed in now is taken;
//   2. the project is stored in that account's box as an unsynchronised record ("created")
//      under a new id: if that fails, nothing is sent;
//   3. only then its create goes out, carrying that id as its client record id, under that
//      session and no other;
//   4. the answer gives the record its service id. Without one (no answer, a passing refusal,
//      a crash) the record stays "created" under its id, and the next synchronisation's upload
//      repeats that very create, which the service answers with the project it stored then.
// So nothing about a retry lives in memory: a second save is a new record with a new id, and a
// project at the service is always one this computer stored first. A request the service can
// never take stores nothing there, and the version it carried goes here too (an edit made here
// meanwhile stays, to be sent on its own); one refused because the session is gone was never
// judged, and its record stays with the account that saved it.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "zelq/drive_history_models.h"

namespace quorvel {

// How a save's create request goes out: the drive-history gateway in the application, a stand-in
// in tests of one class.
class ProjectCreateSender {
 public:
  using Session = DriveHistoryProvider::Session;
  virtual ~ProjectCreateSender() = default;
  // The session signed in now. Blocks (reads the secure store).
  virtual Session sessionNow() = 0;
  // Sends the request under that session only. Blocks; throws what the SDKs throw.
  virtual zelq::DriveHistoryCreateResponse create(const zelq::DriveHistoryCreateRequest& request,
                                                  const Session& session) = 0;
};

class GatewayCreateSender : public ProjectCreateSender {
 public:
  explicit GatewayCreateSender(DriveHistoryProvider& provider) : _provider(provider) {}
  Session sessionNow() override { return _provider.signedInSession(); }
  zelq::DriveHistoryCreateResponse create(const zelq::DriveHistoryCreateRequest& request,
                                          const Session& session) override {
    return _provider.createDriveDesignRecord(request, session);
  }

 private:
  DriveHistoryProvider& _provider;
};

// A new project: its local record (no id yet) and its create request (no client record id yet).
struct NewProject {
  std::shared_ptr<DriveHistoryEntity> record;
  zelq::DriveHistoryCreateRequest request;
};
// The design on screen saved under a name and description.
NewProject newProjectOfDesign(const std::string& name, const std::string& description,
                              const DriveHistoryEntity& design);
// A copy of a saved record under a new name and description; the source stays as it is.
NewProject newProjectCopyOf(const DriveHistoryEntity& source, const std::string& name,
                            const std::string& description);

// The saved record rewritten with a name, description and the design on screen, as a save
// sends a design: the same project, its ids, creation time and sync state kept, so that the
// store rewrites it in place and the next synchronisation sends it as a change.
std::shared_ptr<DriveHistoryEntity> updatedProjectOf(const DriveHistoryEntity& record,
                                                     const std::string& name,
                                                     const std::string& description,
                                                     const DriveHistoryEntity& design);

struct SaveOutcome {
  enum class Kind {
    // Stored here and at the service.
    online,
    // Stored here only; the next synchronisation uploads it. `error`: what the create met.
    thisComputerOnly,
    // Stored nowhere: the local write failed (nothing was sent), or the service can never take
    // the request. `error` says why. With `newerEditKept`, an edit made here while the request
    // was on its way is kept (`record`) and goes out with the next synchronisation.
    notSaved,
    // The session is gone: the project is kept here (`record`, still "created") with the account
    // that saved it, and goes out after that account signs in again.
    lostSession,
    // Another account signed in before the save ended: the project is kept in the box of the
    // account that saved it (`serviceHasIt` when the service confirmed it), and nothing more of
    // the save is sent or stored.
    accountChanged,
  };
  Kind kind = Kind::notSaved;
  // The stored record (online, thisComputerOnly, lostSession, notSaved with newerEditKept).
  std::shared_ptr<DriveHistoryEntity> record;
  std::exception_ptr error;
  bool serviceHasIt = false;
  bool newerEditKept = false;
};

// Runs the steps above. The repository and the sender must outlive the save (they are
// app-wide); whoever started it may be gone when it ends.
QCoro::Task<SaveOutcome> saveNewProject(DriveHistoryRepo& repo,
                                        std::shared_ptr<ProjectCreateSender> sender,
                                        NewProject project);

}  // namespace quorvel
