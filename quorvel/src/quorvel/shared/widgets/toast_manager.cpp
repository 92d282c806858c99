#include "quorvel/shared/widgets/toast_manager.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "quorvel/shared/widgets/toast_log.h"

namespace quorvel {

ToastManager::ToastManager(QObject* parent)
    : QObject(parent), _folderOpener(&ToastManager::openFolderInFileManager) {}

void ToastManager::setFolderOpener(ToastNotification::FolderOpener opener) {
  _folderOpener = opener ? std::move(opener) : &ToastManager::openFolderInFileManager;
}

void ToastManager::showToast(const QString& path, const QString& message) {
  _dismissCurrent();
  // A folder nothing can open is said in words, in place of the file's toast.
  QPointer<ToastManager> self(this);
  auto opener = [self, open = _folderOpener](const QString& folder,
                                             std::function<void(const QString&)> done) {
    open(folder, [self, folder, done = std::move(done)](const QString& error) {
      done(error);
      if (error.isEmpty() || !self) return;
      self->showWarning(QStringLiteral("No application on this computer opens folders, so the "
                                       "folder could not be shown. Your file is saved in %1.")
                            .arg(QDir::toNativeSeparators(folder)),
                        QStringLiteral("Folder not opened"));
    });
  };
  insert(new ToastNotification(
      message, path, [this] { _dismissCurrent(); }, opener));
}

void ToastManager::showAlert(AlertType type, std::chrono::milliseconds duration,
                             const QString& message, const QString& title) {
  _dismissCurrent();
  insert(new AlertToastNotification(type, duration, message, title, [this] { _dismissCurrent(); }));
}

void ToastManager::showSuccess(const QString& message, const QString& title) {
  showAlert(AlertType::success, std::chrono::seconds(4), message, title);
}

void ToastManager::showWarning(const QString& message, const QString& title) {
  showAlert(AlertType::warning, std::chrono::seconds(5), message, title);
}

void ToastManager::insert(ToastCard* entry) {
  ToastOverlay* overlay = _overlayKey.currentState();
  if (!overlay) {
    qCWarning(lcToast) << "Error: Overlay not found or not mounted";
    delete entry;
    return;
  }
  _currentEntry = entry;
  overlay->insert(entry);
  entry->enter();
}

void ToastManager::_dismissCurrent() {
  // The card may be the receiver of the click that dismisses it: it stops (timer, animation,
  // and so never dismisses again) and goes later.
  if (_currentEntry) _currentEntry->retire();
  _currentEntry = nullptr;
}

void ToastManager::openFolderInFileManager(const QString& folder,
                                           std::function<void(const QString& error)> done) {
  // The desktop's opener, as for links: the folder goes as a file URL, so no path is ever read
  // as an option, and no particular program is assumed to be installed.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
    done(QString());
  } else {
    done(QStringLiteral("no application opens the folder"));
  }
}

}  // namespace quorvel
