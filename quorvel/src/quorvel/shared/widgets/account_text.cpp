#include "quorvel/shared/widgets/account_text.h"

namespace quorvel {

QLabel* accountText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                    bool bold) {
  auto* label = new QLabel(text, parent);
  // Short pieces sit in a row next to links and must not wrap there; sentences do.
  label->setWordWrap(text.size() > 40);
  label->setStyleSheet(
      QString("color: %1; background: transparent; border: none;").arg(color.name()));
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  if (bold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

}  // namespace quorvel
