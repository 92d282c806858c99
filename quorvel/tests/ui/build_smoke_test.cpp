#include <gtest/gtest.h>

#include <QGuiApplication>

TEST(QuorvelUi, RunsOnTheOffscreenPlatform) {
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
