// The application's pictures by their asset keys ("assets/images/profile.png"), resolved below
// the engine's asset folder.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace quorvel {

// Set once at start-up (tests set their build's folder).
void setAssetFolder(const QString& folder);
QString assetFolder();
QString assetPath(const QString& key);

// The picture scaled to fit `size` (keeping its aspect); an empty pixmap of that size when the
// file is missing, so a missing picture never breaks a layout.
QPixmap assetPixmap(const QString& key, QSize size, qreal devicePixelRatio = 1.0);

}  // namespace quorvel
