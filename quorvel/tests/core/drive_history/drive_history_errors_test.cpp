/*
 * Checks how a failure held as a std::exception_ptr is turned into a message for the user, a
 * verdict on whether the session is lost, and a class of service refusal. Small helpers wrap
 * concrete errors, and two tables feed them to historyFailure, serviceRefusalOf and isLostSession.
 * isLostSession is asked in both tables, so its verdict has to agree with the refusal class. The
 * last test runs short coroutines through attempt, which must return an ordinary failure as a
 * value but let ContextDestroyed pass through to the awaiting caller.
 */
#include "quorvel/drive_history/state/drive_history_errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../store_test_support.h"
#include "quorvel/drive_history/providers/service_refusals.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using StoreKind = DriveHistoryStoreError::Kind;

// The pointer holds an object of the deduced type E, so pass the concrete error and not a
// reference to its base, which would slice it and change which handler matches. E need not be an
// exception class: one row passes a plain int.
template <typename E>
std::exception_ptr thrown(E error) {
  return std::make_exception_ptr(std::move(error));
}

// All but the status is fixed, so when two rows built here differ in their verdict, the status is
// the reason.
zelq::HttpRequestError historyHttp(std::int64_t status) {
  return zelq::HttpRequestError("DriveHistory", "https://127.0.0.1/history", "GET", status,
                                "refused", "E1", "refused");
}

// The identity library has an HttpRequestError of its own, which is why a status such as 401 needs
// a row for each service.
vyrd::HttpRequestError identityHttp(std::int64_t status) {
  return vyrd::HttpRequestError("Identity", "https://127.0.0.1/token", "POST", status, "refused",
                                "E1", "refused");
}

struct TranslationCase {
  const char* name;
  std::exception_ptr error;
  Failure failure;
  bool lostSession;
};

// Every failure the store, either service or the synchronisation can end with, and what the
// history holder tells the user about it and whether it signs the user out.
TEST(DriveHistoryErrors, EveryFailureKindMapsToItsMessageAndSessionVerdict) {
  // Store errors must keep their own text whatever their kind. For the service errors the expected
  // text is taken from what() of an equal error, so the table ties the message to the exception
  // without fixing the libraries' wording. The int has no what(), hence the set phrase "unknown
  // failure".
  std::vector<TranslationCase> cases = {
      {"store: invalid key",
       thrown(DriveHistoryStoreError(StoreKind::invalidKey, "key not valid")),
       {FailureKind::storage, "key not valid"},
       false},
      {"store: undecryptable",
       thrown(DriveHistoryStoreError(StoreKind::undecryptable, "cannot be opened")),
       {FailureKind::storage, "cannot be opened"},
       false},
      {"store: damaged",
       thrown(DriveHistoryStoreError(StoreKind::damaged, "damaged")),
       {FailureKind::storage, "damaged"},
       false},
      {"store: invalid timestamp",
       thrown(DriveHistoryStoreError(StoreKind::invalidTimestamp, "time not valid")),
       {FailureKind::storage, "time not valid"},
       false},
      {"store: other",
       thrown(DriveHistoryStoreError(StoreKind::storage, "not stored")),
       {FailureKind::storage, "not stored"},
       false},
      {"history service 401",
       thrown(historyHttp(401)),
       {FailureKind::unexpected, historyHttp(401).what()},
       true},
      {"history service 500",
       thrown(historyHttp(500)),
       {FailureKind::unexpected, historyHttp(500).what()},
       false},
      {"identity service 401",
       thrown(identityHttp(401)),
       {FailureKind::unexpected, identityHttp(401).what()},
       true},
      {"identity service 403",
       thrown(identityHttp(403)),
       {FailureKind::unexpected, identityHttp(403).what()},
       false},
      {"history SDK unauthorised",
       thrown(zelq::UnauthorizedException("Sdk", "no session")),
       {FailureKind::unexpected, zelq::UnauthorizedException("Sdk", "no session").what()},
       true},
      {"identity SDK unauthorised",
       thrown(vyrd::UnauthorizedException("Sdk", "no session")),
       {FailureKind::unexpected, vyrd::UnauthorizedException("Sdk", "no session").what()},
       true},
      {"invalid request",
       thrown(zelq::InvalidRequestException("Sdk", "no name")),
       {FailureKind::unexpected, zelq::InvalidRequestException("Sdk", "no name").what()},
       false},
      {"anything else",
       thrown(std::runtime_error("offline")),
       {FailureKind::unexpected, "offline"},
       false},
      {"not an exception", thrown(42), {FailureKind::unexpected, "unknown failure"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading an exception_ptr does not use it up, so the same error can serve both calls.
    EXPECT_EQ(historyFailure(c.error), c.failure);
    EXPECT_EQ(isLostSession(c.error), c.lostSession);
  }
}

// One reading of the service's refusals for the saves and the synchronisation.
TEST(DriveHistoryErrors, RefusalsAreClassifiedOnce) {
  // The status alone does not decide everything: an identity 403 counts as passing, next to 408
  // and 429. 400, 413 and 422 share one class with the SDK's own check of the request. A 503, a
  // changed session and being offline are failures too, but are no refusal, so they give none.
  const struct {
    const char* name;
    std::exception_ptr error;
    ServiceRefusal refusal;
  } cases[] = {
      {"401", thrown(historyHttp(401)), ServiceRefusal::lostSession},
      {"identity 401", thrown(identityHttp(401)), ServiceRefusal::lostSession},
      {"SDK unauthorised", thrown(vyrd::UnauthorizedException("Sdk", "gone")),
       ServiceRefusal::lostSession},
      {"400", thrown(historyHttp(400)), ServiceRefusal::body},
      {"413", thrown(historyHttp(413)), ServiceRefusal::body},
      {"422", thrown(historyHttp(422)), ServiceRefusal::body},
      {"SDK check", thrown(zelq::InvalidRequestException("Sdk", "no name")), ServiceRefusal::body},
      {"404", thrown(historyHttp(404)), ServiceRefusal::notFound},
      {"408", thrown(historyHttp(408)), ServiceRefusal::passing},
      {"429", thrown(historyHttp(429)), ServiceRefusal::passing},
      {"identity 403", thrown(identityHttp(403)), ServiceRefusal::passing},
      {"503", thrown(historyHttp(503)), ServiceRefusal::none},
      {"another account", thrown(zelq::SessionChangedException("Sdk", "other")),
       ServiceRefusal::none},
      {"offline", thrown(std::runtime_error("offline")), ServiceRefusal::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serviceRefusalOf(c.error), c.refusal);
    // Holds in both directions: a lostSession refusal must count as a lost session, and no other
    // class may.
    EXPECT_EQ(isLostSession(c.error), c.refusal == ServiceRefusal::lostSession);
  }
}

// The step is taken by value so that the coroutine frame owns it; a reference could outlive the
// temporary made from the lambda. What the step throws is kept in the task and surfaces when the
// task is awaited.
QCoro::Task<int> answer(std::function<int()> step) {
  co_return step();
}

// The bare co_return makes this a coroutine, so a throw from step lands in the task and reaches
// attempt instead of escaping while the argument is built.
QCoro::Task<> act(std::function<void()> step) {
  step();
  co_return;
}

TEST(DriveHistoryErrors, AttemptHandsBackTheFailureButLetsADeadHolderUnwind) {
  const Attempt<int> ok = quorvel_test::await(attempt(answer([] { return 7; })));
  EXPECT_EQ(ok.value, 7);
  EXPECT_FALSE(ok.error);

  const Attempt<int> failed = quorvel_test::await(
      attempt(answer([]() -> int { throw DriveHistoryStoreError(StoreKind::damaged, "x"); })));
  EXPECT_FALSE(failed.value);
  EXPECT_EQ(historyFailure(failed.error), (Failure{FailureKind::storage, "x"}));

  EXPECT_FALSE(quorvel_test::await(attempt(act([] {}))).error);
  EXPECT_TRUE(quorvel_test::await(attempt(act([] { throw std::runtime_error("lost"); }))).error);

  // Tried on a task without a result and on one with a result, since attempt must let this
  // exception through in both forms. Were it handed back as a failure, code waiting for a
  // destroyed holder would carry on.
  EXPECT_THROW(quorvel_test::await(attempt(act([] { throw ContextDestroyed(); }))),
               ContextDestroyed);
  EXPECT_THROW(quorvel_test::await(attempt(answer([]() -> int { throw ContextDestroyed(); }))),
               ContextDestroyed);
}

}  // namespace
}  // namespace quorvel
