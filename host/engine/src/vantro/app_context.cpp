#include "vantro/app_context.h"

#include <utility>

namespace quorvane::vantro {

AppContext::AppContext(std::vector<std::string> arguments, QWidget* rootWidget,
                       BinaryMessenger& messenger, std::string assetsPath)
    : _arguments(std::move(arguments)),
      _rootWidget(rootWidget),
      _messenger(messenger),
      _assetsPath(std::move(assetsPath)) {}

}  // namespace quorvane::vantro
