// The tinted card a screen shows above its list: a warning (something left out or not yet
// synchronised) or an error (the local store failed). Hidden until the screen fills it.
#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

enum class NoticeKind { warning, error };

QLabel* noticeLabel(const QString& objectName, NoticeKind kind, int padding, QWidget* parent);

}  // namespace quorvel
