#include "quorvel/shared/widgets/primary_action.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace quorvel {
namespace {

// Claims the dialog's default role each time its button is shown.
class PrimaryActionClaim : public QObject {
 public:
  explicit PrimaryActionClaim(QPushButton* button) : QObject(button) {
    setObjectName(QStringLiteral("primary_action_claim"));
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* button = static_cast<QPushButton*>(watched);
      button->setDefault(true);
      // A page shown in place of another (a form replaced by its result) may leave the focus on
      // a hidden or disabled widget, where Enter would not reach the default button.
      QWidget* focused = button->window()->focusWidget();
      if (focused && (!focused->isVisible() || !focused->isEnabled())) {
        button->setFocus(Qt::OtherFocusReason);
      }
    }
    return false;
  }
};

}  // namespace

void setPrimaryAction(QPushButton* button) {
  if (!button->findChild<QObject*>(QStringLiteral("primary_action_claim"),
                                   Qt::FindDirectChildrenOnly)) {
    new PrimaryActionClaim(button);
  }
  button->setDefault(true);
}

}  // namespace quorvel
