// The plain text of the account pages and dialogs.
#pragma once

#include <QColor>
#include <QLabel>

namespace quorvel {

// A label of `pixelSize` in `color`, word-wrapped.
QLabel* accountText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                    bool bold = false);

}  // namespace quorvel
