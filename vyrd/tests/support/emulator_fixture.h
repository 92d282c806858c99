// A facade over a freshly started emulator (in memory, free loopback port), with helpers that
// register and verify users through the emulator's mail outbox.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service_emulator/testing/emulator_process.h"
#include "support/memory_store.h"
#include "support/recording_server.h"
#include "vyrd/vyrd.h"

namespace vyrd::testing {

// The flavour credentials of the repository's settings, which the emulator accepts.
inline constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
inline constexpr const char* kClientId = "p3xwt7nzc0q9yfe2sulk8hm5do";
inline constexpr const char* kClientSecret = "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba";
inline constexpr const char* kSecretName = "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u";
inline constexpr const char* kPassword = "Str0ng#Passw0rd";

class EmulatorTest : public ::testing::Test {
 protected:
  explicit EmulatorTest(qv_testing::EmulatorOptions options = {})
      : emulator(std::move(options)), store(std::make_shared<MemoryStore>()) {
    vyrd = std::make_unique<VYRD>(
        store, configuration(readFile(qv_testing::EmulatorProcess::rootPemPath())));
    store->add("clientId", kClientId);
    store->add("clientSecret", kClientSecret);
    store->add("sk", kSecretName);
  }

  Configuration configuration(const std::string& corporateRootPem) const {
    return Configuration::forIdentityBase(emulator.identityUrl(), kAppClientId, corporateRootPem);
  }

  // Registers the address and verifies it with the code from the outbox.
  void registerUser(const std::string& email, bool verify = true) {
    auto& users = vyrd->userManager();
    auto created = users.create({email, "1700000000000", "+10000000000", kPassword, "en-US"});
    ASSERT_NE(created.userId, "null");
    if (!verify) return;
    auto code = emulator.latestCode(email, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({email, *code}).message, "success");
  }

  void signIn(const std::string& email) {
    vyrd->authenticationManager().authenticateUser({email, kPassword});
  }

  qv_testing::EmulatorProcess emulator;
  std::shared_ptr<MemoryStore> store;
  std::unique_ptr<VYRD> vyrd;
};

}  // namespace vyrd::testing
