// Opening web, mail and phone links in the desktop's default handler, through the host's
// URL-launcher channel.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "quorvel/shared/models/result.h"
#include "quorvel/shared/platform/platform_channels.h"

namespace quorvel {

inline constexpr const char* kUrlLauncherChannel = "quorvel/url_launcher";

// Completes when the link has been handed over. A text that is no URL fails with the parser's
// error; a link the host refuses or the desktop cannot open fails with "Could not launch "
// followed by the link. Failures are logged here, so callers that start it without waiting
// lose nothing; nothing is thrown.
QCoro::Task<Result<void>> launchTheUrl(PlatformChannels& channels, QString url);

// The mail link of the addresses (RFC 6068): "mailto:" and the addresses separated by commas,
// each percent-encoded where the link's syntax needs it (a comma inside an address included),
// without header fields.
QUrl mailToUrl(const QStringList& addresses);

// Launches mailToUrl(addresses); fails as launchTheUrl.
QCoro::Task<Result<void>> mailTo(PlatformChannels& channels, QStringList addresses);

}  // namespace quorvel
