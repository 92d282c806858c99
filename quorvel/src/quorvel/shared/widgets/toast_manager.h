#pragma once

#include <chrono>

#include <QObject>
#include <QPointer>

#include "quorvel/shared/widgets/toast_notification.h"
#include "quorvel/shared/widgets/toast_overlay.h"

namespace quorvel {

// Shows short notices in the top-right corner of the window, one at a time: a new toast
// replaces the one shown at once, without its exit animation. Never reports failure to the
// caller; problems go to the debug console. The root view owns one and hands it to the screens;
// an overlay over `overlayKey()` shows its toasts. UI thread only.
class ToastManager : public QObject {
  Q_OBJECT

 public:
  explicit ToastManager(QObject* parent = nullptr);

  ToastOverlayKey& overlayKey() { return _overlayKey; }

  void showToast(const QString& path, const QString& message);
  void showAlert(AlertType type, std::chrono::milliseconds duration, const QString& message,
                 const QString& title);
  void showSuccess(const QString& message, const QString& title);
  void showWarning(const QString& message, const QString& title);

  // The toast on screen; null when there is none.
  ToastCard* currentEntry() const { return _currentEntry; }

  // How the file toast opens a folder; the desktop's file manager by default.
  void setFolderOpener(ToastNotification::FolderOpener opener);
  static void openFolderInFileManager(const QString& folder,
                                      std::function<void(const QString& error)> done);

 private:
  void _dismissCurrent();
  void insert(ToastCard* entry);

  ToastOverlayKey _overlayKey;
  QPointer<ToastCard> _currentEntry;
  ToastNotification::FolderOpener _folderOpener;
};

}  // namespace quorvel
