#include "shared/platform/platform_channels.h"

namespace quorvel {

std::string ChannelReply::describe() const {
  switch (kind) {
    case Kind::success:
      return "success";
    case Kind::error:
      return code + ": " + message;
    case Kind::notImplemented:
      break;
  }
  return "not implemented";
}

}  // namespace quorvel
