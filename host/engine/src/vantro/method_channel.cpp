#include "vantro/method_channel.h"

#include <utility>

namespace quorvane::vantro {

namespace {

const char* const kMalformedReply = "malformed_reply";

}  // namespace

bool nestedDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::string encodeMethodCall(const MethodCall& call) {
  return nlohmann::json{{"method", call.method}, {"args", call.arguments}}.dump();
}

std::optional<MethodCall> decodeMethodCall(const std::string& message) {
  if (nestedDeeperThan(message, kMaxMessageNesting)) return std::nullopt;
  nlohmann::json decoded = nlohmann::json::parse(message, nullptr, false);
  if (!decoded.is_object()) return std::nullopt;
  auto method = decoded.find("method");
  if (method == decoded.end() || !method->is_string()) return std::nullopt;
  MethodCall call;
  call.method = method->get<std::string>();
  auto arguments = decoded.find("args");
  if (arguments != decoded.end()) call.arguments = *arguments;
  return call;
}

MethodReply decodeMethodReply(const std::optional<std::string>& message) {
  MethodReply reply;
  if (!message || message->empty()) return reply;  // no handler, or not implemented
  nlohmann::json decoded;
  if (!nestedDeeperThan(*message, kMaxMessageNesting)) {
    decoded = nlohmann::json::parse(*message, nullptr, false);
  }
  if (decoded.is_object() && decoded.contains("result")) {
    reply.kind = MethodReply::Kind::success;
    reply.value = std::move(decoded["result"]);
    return reply;
  }
  reply.kind = MethodReply::Kind::error;
  const nlohmann::json* error = nullptr;
  if (decoded.is_object()) {
    auto found = decoded.find("error");
    if (found != decoded.end() && found->is_object()) error = &*found;
  }
  if (error == nullptr) {
    reply.code = kMalformedReply;
    reply.message = "The reply could not be read";
    return reply;
  }
  // The peer's reply is untrusted: a field of the wrong type reads as missing.
  auto text = [error](const char* key, const char* missing) {
    auto found = error->find(key);
    return found != error->end() && found->is_string() ? found->get<std::string>()
                                                       : std::string(missing);
  };
  reply.code = text("code", kMalformedReply);
  reply.message = text("message", "");
  reply.details = error->value("details", nlohmann::json());
  return reply;
}

MethodResult::MethodResult(BinaryReply reply) : _reply(std::move(reply)) {}

MethodResult::~MethodResult() {
  notImplemented();
}

void MethodResult::success(const nlohmann::json& value) {
  answer(nlohmann::json{{"result", value}}.dump());
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const nlohmann::json& details) {
  nlohmann::json error{{"code", code}, {"message", message}, {"details", details}};
  answer(nlohmann::json{{"error", error}}.dump());
}

void MethodResult::notImplemented() {
  answer(std::string());
}

void MethodResult::answer(const std::optional<std::string>& encoded) {
  if (!_reply) return;
  BinaryReply reply = std::exchange(_reply, {});
  reply(encoded);
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : _messenger(messenger), _name(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, const nlohmann::json& arguments,
                                 MethodReplyHandler onReply) {
  BinaryReply reply;
  if (onReply) {
    reply = [onReply = std::move(onReply)](const std::optional<std::string>& message) {
      onReply(decodeMethodReply(message));
    };
  }
  _messenger.send(_name, encodeMethodCall({method, arguments}), std::move(reply));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    _messenger.setMessageHandler(_name, {});
    return;
  }
  _messenger.setMessageHandler(
      _name, [handler = std::move(handler)](const std::string& message, const BinaryReply& reply) {
        auto result = std::make_shared<MethodResult>(reply);
        if (nestedDeeperThan(message, kMaxMessageNesting)) {
          result->error("bad_arguments", "The arguments are nested more than " +
                                             std::to_string(kMaxMessageNesting) + " levels deep");
          return;
        }
        std::optional<MethodCall> call = decodeMethodCall(message);
        if (!call) {
          result->error("malformed_call", "The method call could not be read");
          return;
        }
        handler(*call, std::move(result));
      });
}

}  // namespace quorvane::vantro
