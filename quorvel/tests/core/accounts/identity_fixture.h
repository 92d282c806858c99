// The identity SDK over a freshly started emulator (in memory, free loopback port), with an
// in-memory secure store and helpers that register users through the emulator's outbox.
#pragma once

#include <gtest/gtest.h>

#include <QThreadPool>
#include <memory>
#include <string>

#include "core/event_loop_wait.h"
#include "core/store_test_support.h"
#include "service_emulator/testing/emulator_process.h"
#include "vyrd/vyrd.h"

namespace quorvel_test {

inline constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
inline constexpr const char* kPassword = "Str0ng#Passw0rd";

class IdentityTest : public ::testing::Test {
 protected:
  IdentityTest() : store(std::make_shared<FakeStore>()) {
    vyrd = std::make_unique<vyrd::VYRD>(
        store,
        vyrd::Configuration::forIdentityBase(emulator.identityUrl(), kAppClientId, readPem()));
    store->add("clientId", "p3xwt7nzc0q9yfe2sulk8hm5do");
    store->add("clientSecret", "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba");
    store->add("sk", "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u");
  }

  static std::string readPem() {
    FILE* f = std::fopen(qv_testing::EmulatorProcess::rootPemPath().c_str(), "rb");
    std::string text;
    char buffer[4096];
    for (size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    if (f) std::fclose(f);
    return text;
  }

  // Lets every request still on the pool finish and deliver its answer, so nothing outlives
  // the test's repositories.
  static void waitForRequests() {
    QThreadPool::globalInstance()->waitForDone(60000);
    quorvel::testing::drainEvents();
  }
  void TearDown() override { waitForRequests(); }

  void registerUser(const std::string& email, bool verify = true) {
    auto& users = vyrd->userManager();
    users.create({email, "1700000000000", "+10000000000", kPassword, "en-US"});
    if (!verify) return;
    auto code = emulator.latestCode(email, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({email, *code}).message, "success");
  }

  void signIn(const std::string& email) {
    vyrd->authenticationManager().authenticateUser({email, kPassword});
  }

  qv_testing::EmulatorProcess emulator;
  std::shared_ptr<FakeStore> store;
  std::unique_ptr<vyrd::VYRD> vyrd;
};

}  // namespace quorvel_test
