#include "quorvel/shared/widgets/notice_label.h"

#include <QSizePolicy>

namespace quorvel {

QLabel* noticeLabel(const QString& objectName, NoticeKind kind, int padding, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  const QString colours = kind == NoticeKind::warning ? QStringLiteral(
                                                            "background:#FFF4E5;color:#8A4B00;"
                                                            "border:1px solid #FFB74D;")
                                                      : QStringLiteral(
                                                            "background:#FDECEA;color:#B71C1C;"
                                                            "border:1px solid #E57373;");
  label->setStyleSheet(
      QStringLiteral("QLabel{%1border-radius:4px;padding:%2px;}").arg(colours).arg(padding));
  // As tall as its text, never stretched by the list below it.
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  label->hide();
  return label;
}

}  // namespace quorvel
