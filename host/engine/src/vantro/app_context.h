#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "vantro/binary_messenger.h"

namespace quorvane::vantro {

// What the engine hands to the application module's entry function: the entry arguments,
// the root widget to fill, the application end of the named message channels (the only way
// to reach the plugins) and the asset folder. Valid until the engine shuts down.
class AppContext {
 public:
  AppContext(std::vector<std::string> arguments, QWidget* rootWidget, BinaryMessenger& messenger,
             std::string assetsPath);

  const std::vector<std::string>& arguments() const { return _arguments; }
  QWidget* rootWidget() const { return _rootWidget; }
  BinaryMessenger& messenger() const { return _messenger; }
  const std::string& assetsPath() const { return _assetsPath; }

 private:
  std::vector<std::string> _arguments;
  QWidget* _rootWidget;
  BinaryMessenger& _messenger;
  std::string _assetsPath;
};

using EntryFunction = void (*)(AppContext* context);

// The symbol the engine looks for when the project names no entry point.
inline constexpr const char* kDefaultEntryPoint = "vantro_main";

}  // namespace quorvane::vantro

// The default entry function an application module defines.
extern "C" void vantro_main(quorvane::vantro::AppContext* context);
