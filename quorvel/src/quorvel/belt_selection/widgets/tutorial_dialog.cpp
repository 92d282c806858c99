#include "quorvel/belt_selection/widgets/tutorial_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/primary_action.h"

namespace quorvel {

TutorialDialog::TutorialDialog(const QString& title, QWidget* content, QWidget* parent,
                               bool dismissible)
    : QDialog(parent), _dismissible(dismissible) {
  setObjectName(QStringLiteral("tutorial_dialog"));
  setModal(true);
  setWindowTitle(title);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("tutorial_dialog_card"));
  _card->setAttribute(Qt::WA_StyledBackground);
  _card->setStyleSheet(
      QStringLiteral("#tutorial_dialog_card { background: white; border: 1px solid #cfcfcf; "
                     "border-radius: 12px; }"));
  outer->addWidget(_card);
  auto* layout = new QVBoxLayout(_card);
  layout->setContentsMargins(32, 28, 32, 24);
  layout->setSpacing(16);
  auto* heading = new QLabel(title, _card);
  heading->setObjectName(QStringLiteral("tutorial_dialog_title"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  heading->setFont(bold);
  layout->addWidget(heading);
  if (content) {
    content->setParent(_card);
    layout->addWidget(content);
  }
  auto* ok = new CustomElevatedButton(QStringLiteral("OK"), _card);
  ok->setObjectName(QStringLiteral("text_ok"));
  setPrimaryAction(ok);
  ok->setMinimumWidth(120);
  ok->setOnPressed([this] { accept(); });
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  if (parent) parent->installEventFilter(this);
}

void TutorialDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOverWindow();
}

bool TutorialDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Show && isVisible()) {
    centreOverWindow();
  }
  return QDialog::eventFilter(watched, event);
}

void TutorialDialog::centreOverWindow() {
  QWidget* page = parentWidget();
  if (!page || !page->isVisible()) return;
  const QRect room = page->window()->frameGeometry();
  const QSize frame = frameGeometry().size();
  move(room.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void TutorialDialog::mousePressEvent(QMouseEvent* event) {
  if (_dismissible && !_card->geometry().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

}  // namespace quorvel
