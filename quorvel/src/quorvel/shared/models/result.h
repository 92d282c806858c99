// The outcome of a repository call: a value, or a failure with its kind and a message that can
// be shown or logged (never a secret). Repositories return these and never throw.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace quorvel {

enum class FailureKind {
  network,       // the service could not be reached
  unauthorized,  // the session is missing or could not be refreshed
  rejected,      // the service refused the request; the message carries its error code
  notFound,      // the record or entry does not exist
  invalidInput,  // the request was not sent: its input is not valid
  storage,       // a local store (secure store, object store, files) failed
  unexpected,    // anything else
};

struct Failure {
  FailureKind kind = FailureKind::unexpected;
  std::string message;

  bool operator==(const Failure&) const = default;
};

template <typename T>
class Result {
 public:
  Result(T value) : _data(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Result(Failure failure) : _data(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  static Result success(T value) { return Result(std::move(value)); }
  static Result fail(FailureKind kind, std::string message) {
    return Result(Failure{kind, std::move(message)});
  }

  bool ok() const { return _data.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; reading it from a failure is a programming error and throws std::logic_error.
  const T& value() const& { return checked(); }
  T& value() & { return const_cast<T&>(checked()); }
  T value() && { return std::move(const_cast<T&>(checked())); }
  T valueOr(T fallback) const { return ok() ? std::get<0>(_data) : std::move(fallback); }

  // The failure; reading it from a success is a programming error and throws std::logic_error.
  const Failure& failure() const {
    if (ok()) throw std::logic_error("Result holds a value, not a failure");
    return std::get<1>(_data);
  }

 private:
  const T& checked() const {
    if (!ok()) throw std::logic_error("Result holds a failure: " + std::get<1>(_data).message);
    return std::get<0>(_data);
  }

  std::variant<T, Failure> _data;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : _failure(std::move(failure)), _ok(false) {}  // NOLINT: implicit

  static Result success() { return Result(); }
  static Result fail(FailureKind kind, std::string message) {
    return Result(Failure{kind, std::move(message)});
  }

  bool ok() const { return _ok; }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const {
    if (_ok) throw std::logic_error("Result holds a value, not a failure");
    return _failure;
  }

 private:
  Failure _failure;
  bool _ok = true;
};

template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};

}  // namespace quorvel
