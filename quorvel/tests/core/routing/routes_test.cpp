#include "quorvel/shell/models/routes.h"

#include <gtest/gtest.h>

#include "quorvel/shell/models/redirect.h"

namespace quorvel {
namespace {

TEST(Routes, TableOrderAndNavigationIndices) {
  ASSERT_EQ(allRoutes().size(), 18u);
  for (std::size_t i = 0; i < allRoutes().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(allRoutes()[i].route), i);
  }
  const std::vector<std::pair<int, std::optional<Routes>>> cases = {
      {0, Routes::dashboard},    {1, Routes::driveHistory}, {2, Routes::help},
      {3, Routes::profile},      {7, Routes::termsOfUse},   {8, Routes::privacyNotice},
      {9, Routes::cookiePolicy}, {4, std::nullopt},         {-1, std::nullopt},
  };
  for (const auto& [index, expected] : cases) {
    EXPECT_EQ(getLoggedOutIndex(index), expected) << index;
  }
}

TEST(Routes, LocationsAndMatching) {
  struct Case {
    QString location;
    std::optional<Routes> route;
    QString id;
  };
  const std::vector<Case> cases = {
      {"/", Routes::login, ""},
      {"/landing", Routes::landing, ""},
      {"/dashboard", Routes::dashboard, ""},
      {"/dashboard/", Routes::dashboard, ""},
      {"/dashboard/driveDesign", Routes::driveDesign, ""},
      {"/dashboard/driveDesign/1700000000000", Routes::savedDriveDesign, "1700000000000"},
      {"/dashboard/beltResult/abc?x=1", Routes::savedBeltResults, "abc"},
      {"/dashboard/beltTypeSelection/7", Routes::savedBeltTypeSelection, "7"},
      {"/termsOfUse", Routes::termsOfUse, ""},
      {"/termsOfCondition", Routes::termsOfCondition, ""},
      {"/driveDesign", std::nullopt, ""},
      {"/dashboard/driveDesign/1/2", std::nullopt, ""},
      {"dashboard", std::nullopt, ""},
      {"/nowhere", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto match = matchLocation(c.location);
    ASSERT_EQ(match.has_value(), c.route.has_value()) << c.location.toStdString();
    if (!match) continue;
    EXPECT_EQ(match->route, *c.route) << c.location.toStdString();
    EXPECT_EQ(match->pathParameters.value("id"), c.id) << c.location.toStdString();
  }
  EXPECT_EQ(locationOf(Routes::driveDesign), "/dashboard/driveDesign");
  EXPECT_EQ(locationOf(Routes::savedBeltResults, {{"id", "42"}}), "/dashboard/beltResult/42");
  EXPECT_EQ(locationOf(Routes::login), "/");
  // Every route's own location matches that route.
  for (const auto& info : allRoutes()) {
    const auto match = matchLocation(locationOf(info.route, {{"id", "9"}}));
    ASSERT_TRUE(match) << info.path.toStdString();
    EXPECT_EQ(match->route, info.route);
  }
}

TEST(Redirect, RulesInOrder) {
  struct Case {
    QString location;
    bool firstTime, signedIn, loading;
    std::optional<QString> expected;
  };
  const std::optional<QString> stay;
  const std::vector<Case> cases = {
      // First run: everything leads to the landing page but the two legal pages.
      {"/", true, false, false, "/landing"},
      {"/dashboard", true, true, false, "/landing"},
      {"/landing", true, false, false, stay},
      {"/termsOfUse", true, false, false, stay},
      {"/privacyNotice", true, true, true, stay},
      // Landing page once passed.
      {"/landing", false, true, false, "/dashboard"},
      {"/landing", false, false, false, "/"},
      {"/landing", false, false, true, "/"},
      // Signed out: protected locations go to sign-in, open ones stay.
      {"/dashboard/driveDesign", false, false, false, "/"},
      {"/termsOfCondition", false, false, false, "/"},
      {"/registration", false, false, false, stay},
      {"/", false, false, false, stay},
      // Signed in: sign-in and registration go to the dashboard.
      {"/", false, true, false, "/dashboard"},
      {"/registration", false, true, false, "/dashboard"},
      {"/dashboard/beltResult/3", false, true, false, stay},
      // The legal pages are reachable either way.
      {"/termsOfUse", false, false, false, stay},
      {"/privacyNotice", false, true, false, stay},
      // While the session check runs nothing protected is redirected.
      {"/dashboard", false, false, true, stay},
      {"/", false, true, true, stay},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redirect({c.location, c.firstTime, c.signedIn, c.loading}), c.expected)
        << c.location.toStdString() << " first=" << c.firstTime << " in=" << c.signedIn
        << " loading=" << c.loading;
  }
}

}  // namespace
}  // namespace quorvel
