#pragma once

#include <chrono>
#include <functional>

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace quorvel {

// What both toast cards share: the 300 ms slide-and-fade in, the one-shot timer that starts
// the dismissal, the reverse animation and then `onDismiss`. Timer and animation belong to the
// card, so a card that is removed early never calls `onDismiss` later.
class ToastCard : public QFrame {
  Q_OBJECT

 public:
  ToastCard(std::chrono::milliseconds duration, std::function<void()> onDismiss,
            QColor backgroundColor, QWidget* parent = nullptr);

  // Runs the exit animation, then `onDismiss`; a second request does nothing.
  void dismissNotification();
  QToolButton* closeButton() const { return _close; }
  std::chrono::milliseconds duration() const { return _duration; }
  bool isDismissing() const { return _dismissing; }
  QColor backgroundColor() const { return _background; }

  // Starts the entrance once the card is in its overlay.
  void enter();
  // Takes the card away at once: hidden, its timer and animation stopped (so it never calls
  // `onDismiss`), deleted with the next turn of the event loop.
  void retire();

 protected:
  // Builds the close button ("x", 16 px, black at 70 %).
  QToolButton* makeCloseButton();
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyProgress(double value);

  std::chrono::milliseconds _duration;
  std::function<void()> _onDismiss;
  QColor _background;
  QToolButton* _close = nullptr;
  QGraphicsOpacityEffect* _opacity;
  QVariantAnimation _motion;
  QTimer _timer;
  bool _dismissing = false;
  bool _retired = false;
};

// The file toast shown after a report was saved: "Download Complete", the message, and a click
// anywhere but on the close button opens the folder that received the file.
class ToastNotification : public ToastCard {
  Q_OBJECT

 public:
  // Opens `folder` in the desktop's file manager; `done` gets an empty text on success, else
  // the reason it failed.
  using FolderOpener =
      std::function<void(const QString& folder, std::function<void(const QString& error)> done)>;

  ToastNotification(QString message, QString path, std::function<void()> onDismiss,
                    FolderOpener opener, QWidget* parent = nullptr);

  QString message() const { return _message; }
  QString path() const { return _path; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _openFile();

  QString _message;
  QString _path;
  FolderOpener _opener;
};

enum class AlertType { info, success, warning, error };

// "AlertType." followed by the value's name.
QString alertTypeText(AlertType type);

// The titled alert toast of one of four types.
class AlertToastNotification : public ToastCard {
  Q_OBJECT

 public:
  AlertToastNotification(AlertType type, std::chrono::milliseconds duration, QString message,
                         QString title, std::function<void()> onDismiss, QIcon icon = {},
                         QWidget* parent = nullptr);

  AlertType type() const { return _type; }

  static QColor _getBackgroundColor(AlertType type);
  static QColor _getIconColor(AlertType type);

 private:
  AlertType _type;
};

}  // namespace quorvel
