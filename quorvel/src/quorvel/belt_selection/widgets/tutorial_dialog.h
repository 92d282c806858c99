// A titled message dialog: a white rounded card with the title, the given content and "OK".
#pragma once

#include <QDialog>

namespace quorvel {

class TutorialDialog : public QDialog {
 public:
  // Takes ownership of `content`. `dismissible`: a tap outside the card closes it.
  TutorialDialog(const QString& title, QWidget* content, QWidget* parent = nullptr,
                 bool dismissible = true);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* _card;
  bool _dismissible;
};

}  // namespace quorvel
