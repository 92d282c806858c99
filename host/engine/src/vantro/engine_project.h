#pragma once

#include <string>
#include <vector>

namespace quorvane::vantro {

// What the engine needs to start an application module. Relative paths are kept as they are;
// the engine resolves them against the folder of the running executable.
struct EngineProject {
  // Builds the three paths inside `dataFolder`; the entry point name is empty (the module's
  // default entry function) and there are no entry arguments yet.
  explicit EngineProject(const std::string& dataFolder);

  std::string assetsPath;
  std::string icuDataPath;
  std::string applicationModulePath;
  std::string entryPointName;
  std::vector<std::string> entryArguments;
};

}  // namespace quorvane::vantro
