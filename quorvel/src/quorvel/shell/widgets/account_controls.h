// Small pieces the account screens and dialogs share: the busy button, the text link, the
// white dialog card and the sign-in/registration page frame.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "quorvel/shared/widgets/account_text.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/progress_ring.h"
#include "quorvel/shell/widgets/shell_context.h"

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

// A filled button that acts only while `canAct` holds, and shows a progress ring instead of
// its label while busy.
class SpinnerButton : public CustomElevatedButton {
  Q_OBJECT

 public:
  SpinnerButton(const QString& text, QWidget* parent = nullptr);

  // `action` runs on a press only when the button may act.
  void setAction(std::function<void()> action);
  void setCanAct(bool canAct);
  bool canAct() const { return _canAct; }
  void setBusy(bool busy);
  bool isBusy() const { return _busy; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _label;
  bool _canAct = false;
  bool _busy = false;
  ProgressRing* _ring;
};

// Underlined text that runs `onClick`.
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  LinkButton(const QString& text, const QColor& color, std::function<void()> onClick,
             QWidget* parent = nullptr);
};

// A frameless modal dialog holding one white rounded card (1 px border, radius 12) with the
// light theme; `cardWidth` 0 sizes the card by its content. Content goes into `cardLayout()`.
class AccountDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AccountDialog(QWidget* parent, int cardWidth = 598, int margin = 32);
  QVBoxLayout* cardLayout() const { return _cardLayout; }
  QFrame* card() const { return _card; }
  // 598 wide on large screens, else 70 % of the window width.
  void fitCardToWindow(const ShellContext& shell);

 private:
  QFrame* _card;
  QVBoxLayout* _cardLayout;
};

// Opens `dialog` modal and deletes it when it closes; a click outside does not close it.
void openModal(QDialog* dialog);

// The page frame of the sign-in and registration screens: on wide windows a 500 px black
// panel at the left with the decorative picture beside it, else the panel centred (75 % of
// a small window wider than 576 px, else the full width); the panel scrolls, the sign-in
// footer stays at the bottom.
class AccountPageFrame : public QWidget {
  Q_OBJECT

 public:
  AccountPageFrame(const ShellContext& shell, const QString& pictureKey, QWidget* parent = nullptr);
  QVBoxLayout* panelLayout() const { return _panelLayout; }
  QWidget* panel() const { return _panel; }
  QLabel* picture() const { return _picture; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  ShellContext _shell;
  QWidget* _panel;
  QScrollArea* _scroll;
  QVBoxLayout* _panelLayout;
  QLabel* _picture;
  QString _pictureKey;
};

// The logo and the word mark heading both account pages.
void addBrandHeader(QVBoxLayout* layout, QWidget* parent, const QString& logoKey,
                    const QString& wordMarkKey);

}  // namespace quorvel
