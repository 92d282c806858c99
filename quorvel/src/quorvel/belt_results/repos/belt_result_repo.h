// The results' way to the drive-history service for a new project: the gateway that sends a
// save's or a copy's create request under the session of the account that started it. What is
// sent and stored, and in which order, is the drive-history save's (drive_history/repos/
// project_save.h); the results hand it the design on screen or the record copied.
#pragma once

#include <functional>
#include <memory>

#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/providers/record_wire_form.h"
#include "quorvel/drive_history/repos/project_save.h"
#include "vyrd/vyrd.h"
#include "zelq/drive_history_models.h"
#include "zelq/zelq.h"

namespace quorvel {

class BeltResultRepo {
 public:
  // Sends one create request and gives the service's answer; throws what the SDKs throw.
  using Sender =
      std::function<zelq::DriveHistoryCreateResponse(const zelq::DriveHistoryCreateRequest&)>;

  BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd);
  // Over a gateway the caller keeps (tests that hold its requests).
  explicit BeltResultRepo(DriveHistoryProvider& provider);
  // With another sender and no session (tests of the save's steps); readingSession runs where the
  // session would be read, on the save's worker, before anything is stored.
  explicit BeltResultRepo(Sender sender, std::function<void()> readingSession = {});

  std::shared_ptr<ProjectCreateSender> createSender() const { return _sender; }

 private:
  std::unique_ptr<DriveHistoryProvider> _provider;
  std::shared_ptr<ProjectCreateSender> _sender;
};

}  // namespace quorvel
