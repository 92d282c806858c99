#include "quorvel_plugins/connectivity/connectivity_plugin.h"

#include <utility>

#include "quorvel_plugins/connectivity/interface_monitor.h"
#include "vantro/event_channel.h"
#include "vantro/method_channel.h"

namespace quorvane {

namespace {

class ConnectivityPlugin : public vantro::Plugin {
 public:
  ConnectivityPlugin(vantro::PluginRegistrar& registrar, std::unique_ptr<ConnectivitySource> source)
      : _source(std::move(source)),
        _channel(registrar.messenger(), kConnectivityChannel),
        _status(registrar.messenger(), kConnectivityStatusChannel) {
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          if (call.method == "check") {
            result->success(_source->connectionKinds());
          } else {
            result->notImplemented();
          }
        });
    _status.setStreamHandler(
        {[this](const nlohmann::json&, std::shared_ptr<vantro::EventSink> sink) {
           _sink = std::move(sink);
           _lastReported = _source->connectionKinds();
         },
         [this](const nlohmann::json&) { _sink.reset(); }});
    _source->setChangeHandler([this]() { reportChange(); });
  }

  ~ConnectivityPlugin() override {
    _source->setChangeHandler({});
    _channel.setMethodCallHandler({});
    _status.setStreamHandler({});
  }

 private:
  // Reports only real changes: the system signals many events that leave the kinds as they were.
  void reportChange() {
    if (!_sink) return;
    std::vector<std::string> kinds = _source->connectionKinds();
    if (kinds == _lastReported) return;
    _lastReported = kinds;
    _sink->success(kinds);
  }

  std::unique_ptr<ConnectivitySource> _source;
  vantro::MethodChannel _channel;
  vantro::EventChannel _status;
  std::shared_ptr<vantro::EventSink> _sink;
  std::vector<std::string> _lastReported;
};

}  // namespace

std::unique_ptr<vantro::Plugin> makeConnectivityPlugin(vantro::PluginRegistrar& registrar,
                                                       std::unique_ptr<ConnectivitySource> source) {
  return std::make_unique<ConnectivityPlugin>(registrar, std::move(source));
}

void registerConnectivityPlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(makeConnectivityPlugin(*registrar, std::make_unique<InterfaceMonitor>()));
}

}  // namespace quorvane
