#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vantro/binary_messenger.h"

namespace quorvane::vantro {

struct MethodCall {
  std::string method;
  nlohmann::json arguments;
};

// The answer to a method call as the caller sees it.
struct MethodReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  nlohmann::json value;  // the result of a success
  std::string code;      // the rest describe an error
  std::string message;
  nlohmann::json details;

  bool isSuccess() const { return kind == Kind::success; }
};

// Answers one call. Only the first answer counts; a result dropped without an answer
// answers "not implemented", so a caller is never left waiting by a handler that forgot.
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply);
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const nlohmann::json& value = nullptr);
  void error(const std::string& code, const std::string& message,
             const nlohmann::json& details = nullptr);
  void notImplemented();

 private:
  void answer(const std::optional<std::string>& encoded);
  BinaryReply _reply;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::shared_ptr<MethodResult> result)>;
using MethodReplyHandler = std::function<void(const MethodReply& reply)>;

// A named channel carrying method calls with JSON arguments and JSON replies. It can be used
// from either end of the messenger; the object itself may go away while calls are in flight.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name);

  const std::string& name() const { return _name; }
  void invokeMethod(const std::string& method, const nlohmann::json& arguments = nullptr,
                    MethodReplyHandler onReply = {});
  // An empty handler stops handling calls on this channel.
  void setMethodCallHandler(MethodCallHandler handler);

 private:
  BinaryMessenger& _messenger;
  std::string _name;
};

// Deepest nesting of arrays and objects a message may carry. Arguments are copied and walked
// recursively, so deeper messages are refused before they are decoded.
inline constexpr std::size_t kMaxMessageNesting = 32;

// Whether a JSON text nests arrays and objects deeper than `limit`; linear and without
// recursion, so it is safe on any input.
bool nestedDeeperThan(std::string_view text, std::size_t limit);

// Wire form of calls and replies, shared with the event channels. Messages nested deeper than
// kMaxMessageNesting decode as malformed.
std::string encodeMethodCall(const MethodCall& call);
std::optional<MethodCall> decodeMethodCall(const std::string& message);
MethodReply decodeMethodReply(const std::optional<std::string>& message);

}  // namespace quorvane::vantro
