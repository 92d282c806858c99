#include <gtest/gtest.h>

#include <QCoreApplication>

#include "quorvel/shared/settings/app_settings.h"

TEST(QuorvelCore, RunsInsideAnApplication) {
  EXPECT_NE(QCoreApplication::instance(), nullptr);
}

TEST(AppSettings, ReadsTheCompiledInFile) {
  EXPECT_EQ(quorvel::AppSettings::text("/qvelEnv"), "prod");
  EXPECT_THROW(quorvel::AppSettings::text("/no/such/setting"), std::out_of_range);
  // Local paths are filled in by the build.
  EXPECT_EQ(quorvel::AppSettings::text("/tls/corporateRootPemFile").find('@'), std::string::npos);
}
