#include "quorvel/shared/launch_the_url.h"

#include <QLoggingCategory>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcLaunch, "quorvel.shared.launch")

// Characters an address keeps as they are in a mail link's path: unreserved ones and the
// sub-delimiters other than the comma, which separates the addresses.
const QByteArray kKeptInAddress = "!$&'()*+;=:@";

}  // namespace

QCoro::Task<Result<void>> launchTheUrl(PlatformChannels& channels, QString text) {
  const QUrl url(text, QUrl::TolerantMode);
  if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
    const QString reason =
        url.isValid() ? QStringLiteral("not an absolute URL") : url.errorString();
    qCWarning(lcLaunch) << "Could not launch" << text << "-" << reason;
    co_return Result<void>::fail(FailureKind::invalidInput, "Invalid URL: " + text.toStdString() +
                                                                " (" + reason.toStdString() + ")");
  }
  const std::string link = url.toString(QUrl::FullyEncoded).toStdString();
  // (Arguments are built before the await: GCC 12 cannot brace-initialise inside one.)
  nlohmann::json arguments = nlohmann::json::object();
  arguments["url"] = link;
  const ChannelReply reply =
      co_await callChannel(channels, kUrlLauncherChannel, "launch", arguments);
  if (reply.isSuccess() && reply.value == true) co_return Result<void>::success();
  qCWarning(lcLaunch) << "Could not launch" << link.c_str() << "-"
                      << (reply.isSuccess() ? "the desktop refused it" : reply.describe().c_str());
  co_return Result<void>::fail(FailureKind::rejected, "Could not launch " + link);
}

QUrl mailToUrl(const QStringList& addresses) {
  QStringList encoded;
  for (const QString& address : addresses) {
    encoded << QString::fromLatin1(QUrl::toPercentEncoding(address, kKeptInAddress));
  }
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(encoded.join(QLatin1Char(',')), QUrl::TolerantMode);
  return url;
}

QCoro::Task<Result<void>> mailTo(PlatformChannels& channels, QStringList addresses) {
  co_return co_await launchTheUrl(channels, mailToUrl(addresses).toString(QUrl::FullyEncoded));
}

}  // namespace quorvel
