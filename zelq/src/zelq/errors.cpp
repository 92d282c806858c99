/*
 * Each exception here composes its full text while it is constructed and stores it, because what()
 * is noexcept and returns a pointer that must stay valid as long as the object does. The derived
 * constructors pass their class name up as a literal, which the shared base puts into the text.
 */
#include "zelq/errors.h"

#include <utility>

namespace zelq {

BaseException::BaseException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "BaseException") {}

BaseException::BaseException(std::string thrower, std::string message, const char* className)
    : _thrower(std::move(thrower)), _message(std::move(message)) {
  // Built from the members, since the parameters have been moved from by now. An example: "HTTP
  // threw a InvalidParameterException: \nappClientId cannot be empty."
  _text = _thrower + " threw a " + className + ": \n" + _message;
}

InvalidParameterException::InvalidParameterException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "InvalidParameterException") {}

UnauthorizedException::UnauthorizedException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "UnauthorizedException") {}

SessionChangedException::SessionChangedException(std::string thrower, std::string message)
    : BaseException(std::move(thrower), std::move(message), "SessionChangedException") {}

InvalidRequestException::InvalidRequestException(std::string thrower_, std::string message_)
    : thrower(std::move(thrower_)), message(std::move(message_)) {
  // Here too the names without an underscore are the members; the parameters are already moved
  // from.
  _text =
      "InvalidRequestException { \n\t thrower: " + thrower + " \n\t message: " + message + " } \n";
}

HttpRequestError::HttpRequestError(std::string thrower_, std::string url_, std::string method_,
                                   std::int64_t statusCode_, std::string serviceMessage_,
                                   std::string errorCode_, std::string errorMessage_)
    : thrower(std::move(thrower_)),
      url(std::move(url_)),
      method(std::move(method_)),
      statusCode(statusCode_),
      serviceMessage(std::move(serviceMessage_)),
      errorCode(std::move(errorCode_)),
      errorMessage(std::move(errorMessage_)) {
  // Must come after the members are set, as toString reads them. The members are public: changing
  // one later shows in toString() but not in what(), which keeps this copy.
  _text = toString();
}

std::string HttpRequestError::toString() const {
  return "HttpRequestError:\n\t thrower: " + thrower + "\n\t url: " + url +
         "\n\t method: " + method + "\n\t statusCode: " + std::to_string(statusCode) +
         "\n\t serviceMessage: " + serviceMessage + "\n\t errorCode: " + errorCode +
         "\n\t errorMessage: " + errorMessage + "\n";
}

}  // namespace zelq
