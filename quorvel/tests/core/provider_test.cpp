#include "quorvel/shared/state/provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct Log {
  std::vector<std::string> lines;
};

struct Repo {
  Repo(Log& log, std::string name) : log(log), name(std::move(name)) {
    log.lines.push_back("made " + this->name);
  }
  ~Repo() { log.lines.push_back("gone " + name); }
  Log& log;
  std::string name;
};
struct Holder : Repo {
  using Repo::Repo;
};
struct Other {};

TEST(ProviderScope, HandsOutTheSameInstanceByTypeAndCreatesLazyOnesOnFirstUse) {
  Log log;
  {
    Repo shared(log, "repo");
    ProviderScope scope;
    scope.add(Provider<Repo>::existing(shared));
    scope.add(Provider<Holder>::lazy([&] { return std::make_unique<Holder>(log, "holder"); }));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"made repo"}));

    EXPECT_EQ(&scope.get<Repo>(), &shared);
    Holder& first = scope.get<Holder>();
    EXPECT_EQ(&scope.get<Holder>(), &first);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"made repo", "made holder"}));

    EXPECT_TRUE(scope.has<Holder>());
    EXPECT_FALSE(scope.has<Other>());
    EXPECT_THROW(scope.get<Other>(), std::out_of_range);
    EXPECT_THROW(scope.add(Provider<Repo>::existing(shared)), std::logic_error);
  }
  // The scope destroys only what it created; the borrowed repository outlives it.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"made repo", "made holder", "gone holder", "gone repo"}));
}

}  // namespace
}  // namespace quorvel
