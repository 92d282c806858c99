#include "quorvel/app/models/credential_reconciliation.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class MapStore : public vyrd_store::Store<std::string> {
 public:
  std::map<std::string, std::string> entries;
  void add(const std::string& key, const std::string& value) override { entries[key] = value; }
  std::optional<std::string> get(const std::string& key) override {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }
  bool del(const std::string& key) override { return entries.erase(key) > 0; }
};

const std::map<std::string, std::string> kFlavour = {
    {"appClientId", "app-b"}, {"clientId", "cid"}, {"clientSecret", "secret"}, {"sk", "name"}};

TEST(CredentialReconciliation, Table) {
  const std::map<std::string, std::string> session = {
      {"access_token", "t"}, {"ec", "key"}, {"isFirstTimeUser", "true"}};
  struct Case {
    const char* name;
    std::optional<std::string> storedAppClientId;
    CredentialReconciliation expected;
    bool sessionSurvives;
  };
  const std::vector<Case> cases = {
      {"first start", std::nullopt, CredentialReconciliation::firstStart, true},
      {"same flavour", "app-b", CredentialReconciliation::sameFlavour, true},
      {"changed app client id", "app-a", CredentialReconciliation::flavourChanged, false},
  };
  for (const auto& c : cases) {
    MapStore store;
    store.entries = session;
    if (c.storedAppClientId) store.entries["appClientId"] = *c.storedAppClientId;
    int wipes = 0;
    const auto outcome = reconcileCredentials(
        store, [&] { ++wipes, store.entries.clear(); }, kFlavour);
    EXPECT_EQ(outcome, c.expected) << c.name;
    EXPECT_EQ(wipes, c.sessionSurvives ? 0 : 1) << c.name;
    EXPECT_EQ(store.entries.count("access_token") == 1, c.sessionSurvives) << c.name;
    EXPECT_EQ(store.entries.count("isFirstTimeUser") == 1, c.sessionSurvives) << c.name;
    EXPECT_EQ(store.entries["appClientId"], "app-b") << c.name;
    EXPECT_EQ(store.entries["clientId"], "cid") << c.name;
    EXPECT_EQ(store.entries["clientSecret"], "secret") << c.name;
    EXPECT_EQ(store.entries["sk"], "name") << c.name;
  }
}

TEST(CredentialReconciliation, MissingFlavourKeyWritesNothing) {
  MapStore store;
  auto incomplete = kFlavour;
  incomplete.erase("sk");
  EXPECT_THROW(reconcileCredentials(
                   store, [] {}, incomplete),
               std::out_of_range);
  EXPECT_TRUE(store.entries.empty());
}

}  // namespace
}  // namespace quorvel
