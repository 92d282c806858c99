// The help manuals: plain text sources turned into PDF with the reports' layout and frame.
// Source lines: "# " the title, "## " a heading, "- " a bullet, a blank line between
// paragraphs; other lines join the paragraph they are in.
#pragma once

#include <QByteArray>
#include <QString>

#include "quorvel/shared/models/result.h"

namespace quorvel {

Result<QByteArray> manualPdf(const QString& assetsRoot, const QString& source);

}  // namespace quorvel
