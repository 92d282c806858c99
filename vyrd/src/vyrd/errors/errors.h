// The SDK's exception classes and their fixed text forms. Texts carry no token, password,
// key or personal data: a failed request shows its URL with path values replaced by names.
#pragma once

#include "vyrd_store/store/store.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vyrd {

// Base of the SDK's thrower/message exceptions; what() is the text form.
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

// No usable access token, or a lost session.
class UnauthorizedException : public BaseException {
 public:
  UnauthorizedException(std::string thrower, std::string message);
};

// The store lacks the authentication data that an operation needs.
class OperationException : public BaseException {
 public:
  OperationException(std::string thrower, std::string message);
};

// The service answered with a status outside 200-299.
class HttpRequestError : public std::exception {
 public:
  HttpRequestError(std::string thrower, std::string url, std::string method,
                   std::int64_t statusCode, std::string message, std::string code,
                   std::string error);
  std::string thrower;
  std::string url;
  std::string method;
  std::int64_t statusCode;
  std::string message;
  std::string code;
  std::string error;
  std::string toString() const;
  const char* what() const noexcept override { return _text.c_str(); }

 private:
  std::string _text;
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

// The HTTP layer's own failure: no answer (connection, name resolution, TLS rejection,
// timeout), or an error status of a raw byte download.
class HttpTransportError : public std::runtime_error {
 public:
  enum class Kind { connection, tls, timeout, status, other };
  HttpTransportError(Kind kind, const std::string& text, long statusCode = 0);
  Kind kind() const { return _kind; }
  long statusCode() const { return _statusCode; }

 private:
  Kind _kind;
  long _statusCode;
};

// A transfer this client ended itself (abortTransfers: the application is closing): an expected
// end, which callers pass on as a connection failure but never report.
class TransfersEndedError : public HttpTransportError, public vyrd_store::EndedByClosing {
 public:
  using HttpTransportError::HttpTransportError;
};

// An answer whose member has the wrong kind, or that could not be read as the record needs.
class MalformedAnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vyrd
