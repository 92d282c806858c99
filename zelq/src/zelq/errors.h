// The drive-history SDK's exception classes and their fixed text forms. They are separate from
// the identity SDK's classes of the same names; callers that branch on a class test both.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelq {

// Base of the thrower/message exceptions; what() is the text form.
class BaseException : public std::exception {
 public:
  BaseException(std::string thrower, std::string message);
  const std::string& thrower() const { return _thrower; }
  const std::string& message() const { return _message; }
  // thrower " threw a " class name ": \n" message
  std::string toString() const { return _text; }
  const char* what() const noexcept override { return _text.c_str(); }

 protected:
  BaseException(std::string thrower, std::string message, const char* className);

 private:
  std::string _thrower;
  std::string _message;
  std::string _text;
};

// A bad constructor or configuration argument.
class InvalidParameterException : public BaseException {
 public:
  InvalidParameterException(std::string thrower, std::string message);
};

// The stored access token is empty; nothing was sent.
class UnauthorizedException : public BaseException {
 public:
  UnauthorizedException(std::string thrower, std::string message);
};

// The session signed in now is another account's than the one the request was made for; nothing
// was sent.
class SessionChangedException : public BaseException {
 public:
  SessionChangedException(std::string thrower, std::string message);
};

// A request failed its validity check; nothing was sent.
class InvalidRequestException : public std::exception {
 public:
  InvalidRequestException(std::string thrower, std::string message);
  std::string thrower;
  std::string message;
  std::string toString() const { return _text; }
  const char* what() const noexcept override { return _text.c_str(); }

 private:
  std::string _text;
};

// The service answered with a status outside 200-299. The url is the one the operation was
// given; the three texts are the answer body's "message", "code" and "error" ("null" when
// absent or when the body is no object).
class HttpRequestError : public std::exception {
 public:
  HttpRequestError(std::string thrower, std::string url, std::string method,
                   std::int64_t statusCode, std::string serviceMessage, std::string errorCode,
                   std::string errorMessage);
  std::string thrower;
  std::string url;
  std::string method;
  std::int64_t statusCode;
  std::string serviceMessage;
  std::string errorCode;
  std::string errorMessage;
  std::string toString() const;
  const char* what() const noexcept override { return _text.c_str(); }

 private:
  std::string _text;
};

// An answer that cannot be read as the record tables allow (a missing list member, a value of
// the wrong kind, a PUT or DELETE answer that is neither an object nor empty).
class MalformedAnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelq
