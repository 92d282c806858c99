#include "vyrd/errors/errors.h"

#include <utility>

namespace vyrd {

BaseException::BaseException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "BaseException") {}

BaseException::BaseException(std::string thrower, std::string message, const char* className)
    : _thrower(std::move(thrower)), _message(std::move(message)) {
  _text = _thrower + " threw a " + className + ": \n" + _message;
}

InvalidParameterException::InvalidParameterException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "InvalidParameterException") {}

UnauthorizedException::UnauthorizedException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "UnauthorizedException") {}

OperationException::OperationException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "OperationException") {}

HttpRequestError::HttpRequestError(std::string thrower_, std::string url_, std::string method_,
                                   std::int64_t statusCode_, std::string message_,
                                   std::string code_, std::string error_)
    : thrower(std::move(thrower_)),
      url(std::move(url_)),
      method(std::move(method_)),
      statusCode(statusCode_),
      message(std::move(message_)),
      code(std::move(code_)),
      error(std::move(error_)) {
  _text = toString();
}

std::string HttpRequestError::toString() const {
  return "HttpRequestError:\n\t thrower: " + thrower + "\n\t url: " + url +
         "\n\t method: " + method + "\n\t statusCode: " + std::to_string(statusCode) +
         "\n\t serviceMessage: " + message + "\n\t errorCode: " + code +
         "\n\t errorMessage: " + error + "\n";
}

InvalidRequestException::InvalidRequestException(std::string thrower_, std::string message_)
    : thrower(std::move(thrower_)), message(std::move(message_)) {
  _text =
      "InvalidRequestException { \n\t thrower: " + thrower + " \n\t message: " + message + " } \n";
}

HttpTransportError::HttpTransportError(Kind kind, const std::string& text, long statusCode)
    : std::runtime_error(text), _kind(kind), _statusCode(statusCode) {}

}  // namespace vyrd
