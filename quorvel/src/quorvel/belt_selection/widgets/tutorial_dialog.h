// A titled message dialog: a white rounded card with the title, the given content and "OK",
// standing in the middle of the window of the page that opened it. A dialog opened while its page
// is still being made takes its place once the page is shown in its window.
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
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // In the middle of the page's window, once the page is on screen.
  void centreOverWindow();

  QWidget* _card;
  bool _dismissible;
};

}  // namespace quorvel
