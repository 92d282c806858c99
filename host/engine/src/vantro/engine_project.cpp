#include "vantro/engine_project.h"

namespace quorvane::vantro {

EngineProject::EngineProject(const std::string& dataFolder)
    : assetsPath(dataFolder + "/vantro_assets"),
      icuDataPath(dataFolder + "/icudtl.dat"),
      applicationModulePath(dataFolder + "/app.so") {}

}  // namespace quorvane::vantro
