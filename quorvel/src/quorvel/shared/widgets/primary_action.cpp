#include "quorvel/shared/widgets/primary_action.h"

#include <QEvent>
#include <QPushButton>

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
    if (event->type() == QEvent::Show) static_cast<QPushButton*>(watched)->setDefault(true);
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
