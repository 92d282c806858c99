#include "quorvel/belt_results/repos/belt_result_repo.h"

#include <utility>

namespace quorvel {

namespace {

class FunctionCreateSender : public ProjectCreateSender {
 public:
  FunctionCreateSender(BeltResultRepo::Sender send, std::function<void()> readingSession)
      : _send(std::move(send)), _readingSession(std::move(readingSession)) {}
  Session sessionNow() override {
    if (_readingSession) _readingSession();
    return std::nullopt;
  }
  zelq::DriveHistoryCreateResponse create(const zelq::DriveHistoryCreateRequest& request,
                                          const Session&) override {
    return _send(request);
  }

 private:
  BeltResultRepo::Sender _send;
  std::function<void()> _readingSession;
};

}  // namespace

BeltResultRepo::BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : _provider(std::make_unique<DriveHistoryProvider>(zelq, vyrd)),
      _sender(std::make_shared<GatewayCreateSender>(*_provider)) {}

BeltResultRepo::BeltResultRepo(DriveHistoryProvider& provider)
    : _sender(std::make_shared<GatewayCreateSender>(provider)) {}

BeltResultRepo::BeltResultRepo(Sender sender, std::function<void()> readingSession)
    : _sender(
          std::make_shared<FunctionCreateSender>(std::move(sender), std::move(readingSession))) {}

}  // namespace quorvel
