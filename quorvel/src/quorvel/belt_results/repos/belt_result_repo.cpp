#include "quorvel/belt_results/repos/belt_result_repo.h"

#include <utility>

namespace quorvel {

namespace {

class FunctionCreateSender : public ProjectCreateSender {
 public:
  explicit FunctionCreateSender(BeltResultRepo::Sender send) : _send(std::move(send)) {}
  Session sessionNow() override { return std::nullopt; }
  zelq::DriveHistoryCreateResponse create(const zelq::DriveHistoryCreateRequest& request,
                                          const Session&) override {
    return _send(request);
  }

 private:
  BeltResultRepo::Sender _send;
};

}  // namespace

BeltResultRepo::BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : _provider(std::make_unique<DriveHistoryProvider>(zelq, vyrd)),
      _sender(std::make_shared<GatewayCreateSender>(*_provider)) {}

BeltResultRepo::BeltResultRepo(DriveHistoryProvider& provider)
    : _sender(std::make_shared<GatewayCreateSender>(provider)) {}

BeltResultRepo::BeltResultRepo(Sender sender)
    : _sender(std::make_shared<FunctionCreateSender>(std::move(sender))) {}

}  // namespace quorvel
