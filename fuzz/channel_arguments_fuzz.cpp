// Decoding of channel messages and of the plugins' arguments on arbitrary input: the wire
// decoders, the nesting bound, the file dialog's filters and the URL launcher's allowlist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QString>
#include <QUrl>

#include "quorvel_plugins/file_selector/file_selector_plugin.h"
#include "quorvel_plugins/url_launcher/url_launcher_plugin.h"
#include "vantro/method_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  const std::string message(reinterpret_cast<const char*>(data), size);
  const bool deep = vantro::nestedDeeperThan(message, vantro::kMaxMessageNesting);
  const std::optional<vantro::MethodCall> call = vantro::decodeMethodCall(message);
  if (deep && call) std::abort();
  if (call) {
    for (const QString& filter : nameFiltersFor(call->arguments)) {
      if (filter.contains('\n') || filter.contains(QLatin1String(";;"))) std::abort();
    }
    if (call->arguments.is_object() && call->arguments.contains("url") &&
        call->arguments["url"].is_string()) {
      const QUrl url(QString::fromStdString(call->arguments["url"].get<std::string>()),
                     QUrl::StrictMode);
      if (isLaunchableUrl(url) && !url.userInfo().isEmpty()) std::abort();
    }
  }
  vantro::decodeMethodReply(message);
  return 0;
}
