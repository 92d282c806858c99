#include "quorvel_host/plugin_registrant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantro/engine.h"

namespace quorvane {
namespace {

// Records the names asked for and refuses every registrar, as an engine that is not running.
class RecordingRegistry : public vantro::PluginRegistry {
 public:
  vantro::PluginRegistrar* registrarForPlugin(const std::string& pluginName) override {
    names.push_back(pluginName);
    return nullptr;
  }
  std::vector<std::string> names;
};

TEST(PluginRegistrantTest, RegistersInTheFixedOrderAndToleratesNullRegistrars) {
  RecordingRegistry registry;
  registerAllPlugins(&registry);
  EXPECT_THAT(registry.names,
              ::testing::ElementsAre("cloud_store", "connectivity", "window_size", "file_selector",
                                     "cloud_core", "secure_storage", "url_launcher"));
}

TEST(PluginRegistrantTest, EngineThatIsNotRunningGivesNullRegistrarWithDiagnostic) {
  vantro::Engine engine(vantro::EngineProject("/nonexistent"));
  ::testing::internal::CaptureStderr();
  vantro::PluginRegistrar* registrar = engine.registrarForPlugin("connectivity");
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(registrar, nullptr);
  EXPECT_THAT(diagnostic, ::testing::HasSubstr("connectivity"));
  EXPECT_THAT(diagnostic, ::testing::HasSubstr("not running"));
}

TEST(PluginRegistrantTest, RunningEngineGivesOneRegistrarPerName) {
  vantro::EngineProject project("/nonexistent");
  project.applicationModulePath = QV_TEST_IDLE_MODULE;
  QWidget root;
  vantro::Engine engine(project);
  ASSERT_TRUE(engine.run(&root));
  vantro::PluginRegistrar* first = engine.registrarForPlugin("connectivity");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(engine.registrarForPlugin("connectivity"), first);
  EXPECT_NE(engine.registrarForPlugin("url_launcher"), first);
  EXPECT_EQ(first->view(), &root);
  engine.shutdown();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engine.registrarForPlugin("connectivity"), nullptr);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace quorvane
