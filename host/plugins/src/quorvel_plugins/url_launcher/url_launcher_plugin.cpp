#include "quorvel_plugins/url_launcher/url_launcher_plugin.h"

#include <string>
#include <utility>

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

#include "vantro/method_channel.h"

namespace quorvane {

namespace {

class UrlLauncherPlugin : public vantro::Plugin {
 public:
  UrlLauncherPlugin(vantro::PluginRegistrar& registrar, UrlOpener opener)
      : _opener(std::move(opener)), _channel(registrar.messenger(), kUrlLauncherChannel) {
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          handle(call, *result);
        });
  }

  ~UrlLauncherPlugin() override { _channel.setMethodCallHandler({}); }

 private:
  void handle(const vantro::MethodCall& call, vantro::MethodResult& result) {
    if (call.method != "launch") {
      result.notImplemented();
      return;
    }
    if (!call.arguments.is_object() || !call.arguments.contains("url") ||
        !call.arguments["url"].is_string()) {
      result.error("bad_arguments", "url must be a text");
      return;
    }
    const std::string text = call.arguments["url"].get<std::string>();
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!isLaunchableUrl(url)) {
      // Never repeats the link: it may carry credentials or a path.
      result.error("refused",
                   "Only https links without credentials, mailto links without attachments "
                   "and tel links are opened");
      return;
    }
    result.success(_opener(url));
  }

  UrlOpener _opener;
  vantro::MethodChannel _channel;
};

}  // namespace

bool isLaunchableUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) {
    return !url.host().isEmpty() && url.userInfo().isEmpty();
  }
  if (scheme == QLatin1String("mailto")) {
    if (url.path().isEmpty()) return false;
    // Attachment parameters let a link attach local files to a message.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
      const QString name = key.trimmed().toLower();
      if (name == QLatin1String("attach") || name == QLatin1String("attachment")) return false;
    }
    return true;
  }
  if (scheme == QLatin1String("tel")) {
    static const QRegularExpression kNumber(QStringLiteral("^\\+?[0-9][0-9 ().-]*$"));
    return !url.hasQuery() && !url.hasFragment() && kNumber.match(url.path()).hasMatch();
  }
  return false;
}

std::unique_ptr<vantro::Plugin> makeUrlLauncherPlugin(vantro::PluginRegistrar& registrar,
                                                      UrlOpener opener) {
  if (!opener) opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return std::make_unique<UrlLauncherPlugin>(registrar, std::move(opener));
}

void registerUrlLauncherPlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(makeUrlLauncherPlugin(*registrar, {}));
}

}  // namespace quorvane
