#include "quorvel_plugins/window_size/window_size_plugin.h"

#include <cmath>
#include <optional>
#include <string>

#include <QScreen>

#include "vantro/engine.h"
#include "vantro/method_channel.h"

namespace quorvane {

namespace {

// A size argument in logical pixels: a finite, non-negative number.
std::optional<double> logicalLength(const nlohmann::json& arguments, const char* name) {
  if (!arguments.is_object()) return std::nullopt;
  auto value = arguments.find(name);
  if (value == arguments.end() || !value->is_number()) return std::nullopt;
  const double length = value->get<double>();
  if (!std::isfinite(length) || length < 0) return std::nullopt;
  return length;
}

int physicalLength(double logical, int dpi) {
  const double length = std::trunc(logical * dpi / 96.0);
  return static_cast<int>(std::min(length, static_cast<double>(QWIDGETSIZE_MAX)));
}

class WindowSizePlugin : public vantro::Plugin {
 public:
  explicit WindowSizePlugin(vantro::PluginRegistrar& registrar)
      : _registrar(registrar), _channel(registrar.messenger(), kWindowSizeChannel) {
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          handle(call, *result);
        });
  }

  ~WindowSizePlugin() override { _channel.setMethodCallHandler({}); }

 private:
  void handle(const vantro::MethodCall& call, vantro::MethodResult& result) {
    if (call.method != "setMinWindowSize") {
      result.notImplemented();
      return;
    }
    std::optional<double> width = logicalLength(call.arguments, "width");
    std::optional<double> height = logicalLength(call.arguments, "height");
    if (!width || !height) {
      result.error("bad_arguments", "width and height must be non-negative numbers");
      return;
    }
    QWidget* view = _registrar.view();
    QWidget* window = view ? view->window() : nullptr;
    if (window == nullptr) {
      result.error("no_window", "There is no host window");
      return;
    }
    const QScreen* screen = window->screen();
    const int dpi = vantro::dpiForScreen(screen);
    const QSize minimum(physicalLength(*width, dpi), physicalLength(*height, dpi));
    // A minimum beyond the screen cannot be honoured: Qt would allocate for it, and at
    // QWIDGETSIZE_MAX it silently clears the minimum instead.
    const QSize available =
        screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (minimum.width() > available.width() || minimum.height() > available.height()) {
      result.error("bad_arguments", "The minimum size is larger than the screen (" +
                                        std::to_string(available.width()) + " x " +
                                        std::to_string(available.height()) + ")");
      return;
    }
    window->setMinimumSize(minimum);
    result.success();
  }

  vantro::PluginRegistrar& _registrar;
  vantro::MethodChannel _channel;
};

}  // namespace

void registerWindowSizePlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(std::make_unique<WindowSizePlugin>(*registrar));
}

}  // namespace quorvane
