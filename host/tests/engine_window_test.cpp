#include "quorvel_host/engine_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>

#include "support/test_support.h"

namespace quorvane {
namespace {

using quorvane::testing::waitUntil;

vantro::EngineProject projectWithModule(const std::string& modulePath,
                                        const std::string& entryPoint = "") {
  vantro::EngineProject project("data");
  project.applicationModulePath = modulePath;
  project.entryPointName = entryPoint;
  return project;
}

// Counts the window's show events and notes the engine's frame count at the first one.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(const vantro::Engine* engine) : _engine(engine) {}
  int shows = 0;
  int framesAtFirstShow = -1;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (shows == 0) framesAtFirstShow = _engine->frameCount();
      ++shows;
    }
    return false;
  }

 private:
  const vantro::Engine* _engine;
};

TEST(EngineWindowTest, HiddenUntilTheFirstFrameThenShownOnce) {
  EngineWindow window(projectWithModule(QV_TEST_IDLE_MODULE));
  ASSERT_TRUE(window.openWindow("quorvel", {10, 10}, {1280, 720}));
  QWidget* handle = window.handle();
  ASSERT_NE(handle, nullptr);
  vantro::Engine* engine = window.controller()->engine();
  ASSERT_NE(engine, nullptr);

  EXPECT_EQ(handle->windowTitle(), "quorvel");
  // The offscreen screen has 96 DPI; the window is the asked size fitted into its area.
  const QRect available = handle->screen()->availableGeometry();
  EXPECT_EQ(handle->size(), QSize(1280, 720).boundedTo(available.size()));
  EXPECT_TRUE(available.contains(handle->geometry())) << "never larger than the screen";
  EXPECT_FALSE(handle->isVisible());
  EXPECT_EQ(engine->frameCount(), 0);
  // The view fills the client area.
  EXPECT_EQ(window.controller()->view()->parentWidget(), handle);
  EXPECT_EQ(window.controller()->view()->geometry(), window.clientRect());

  ShowCounter counter(engine);
  handle->installEventFilter(&counter);
  ASSERT_TRUE(waitUntil([&] { return handle->isVisible(); })) << "the window was never shown";
  EXPECT_EQ(counter.shows, 1);
  EXPECT_GE(counter.framesAtFirstShow, 1);

  // Later frames leave the window alone: the callback was one-shot.
  const int frames = engine->frameCount();
  window.controller()->forceRedraw();
  window.controller()->forceRedraw();
  ASSERT_TRUE(waitUntil([&] { return engine->frameCount() > frames; }));
  EXPECT_EQ(counter.shows, 1);
  handle->removeEventFilter(&counter);
}

TEST(EngineWindowTest, ResizingKeepsTheViewFillingTheClientArea) {
  EngineWindow window(projectWithModule(QV_TEST_IDLE_MODULE));
  ASSERT_TRUE(window.openWindow("quorvel", {10, 10}, {640, 480}));
  ASSERT_TRUE(waitUntil([&] { return window.handle()->isVisible(); }));
  window.handle()->resize(800, 500);
  ASSERT_TRUE(waitUntil([&] { return window.handle()->size() == QSize(800, 500); }));
  EXPECT_EQ(window.controller()->view()->geometry(), QRect(0, 0, 800, 500));
}

struct FailureCase {
  const char* name;
  const char* modulePath;
  const char* entryPoint;
  const char* diagnostic;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class EngineWindowFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EngineWindowFailureTest, OpenWindowFailsWhenTheEngineCannotStart) {
  const FailureCase& c = GetParam();
  EngineWindow window(projectWithModule(c.modulePath, c.entryPoint));
  ::testing::internal::CaptureStderr();
  const bool opened = window.openWindow("quorvel", {10, 10}, {1280, 720});
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(opened);
  EXPECT_THAT(diagnostic, ::testing::HasSubstr(c.diagnostic));
  ASSERT_NE(window.handle(), nullptr);
  EXPECT_FALSE(window.handle()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineWindowFailureTest,
    ::testing::Values(FailureCase{"MissingModule", "/nonexistent/app.so", "", "cannot load"},
                      FailureCase{"ModuleWithoutEntry", QV_TEST_ENTRYLESS_MODULE, "",
                                  "no entry function"},
                      FailureCase{"NamedEntryMissing", QV_TEST_IDLE_MODULE, "no_such_entry",
                                  "no entry function no_such_entry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineWindowTest, ClosingDestroysTheWindowAndStopsTheEngine) {
  EngineWindow window(projectWithModule(QV_TEST_IDLE_MODULE));
  ASSERT_TRUE(window.openWindow("quorvel", {10, 10}, {320, 200}));
  ASSERT_TRUE(waitUntil([&] { return window.handle()->isVisible(); }));
  QPointer<QWidget> handle = window.handle();
  QPointer<QWidget> view = window.controller()->view();

  handle->close();
  EXPECT_EQ(window.handle(), nullptr);
  EXPECT_EQ(window.controller(), nullptr);
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(window.clientRect().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return handle.isNull(); })) << "the closed window was not destroyed";
}

TEST(EngineWindowTest, FontChangeWithoutEngineOnlyGetsDefaultHandling) {
  // A failed start keeps the view controller, without an engine, until the window object goes.
  EngineWindow window(projectWithModule("/nonexistent/app.so"));
  ::testing::internal::CaptureStderr();
  ASSERT_FALSE(window.openWindow("quorvel", {10, 10}, {320, 200}));
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(window.controller(), nullptr);
  ASSERT_EQ(window.controller()->engine(), nullptr);
  QEvent fontChange(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(window.handle(), &fontChange);
  EXPECT_NE(window.handle(), nullptr);
}

}  // namespace
}  // namespace quorvane
