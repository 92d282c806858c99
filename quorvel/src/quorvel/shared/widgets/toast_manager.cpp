#include "quorvel/shared/widgets/toast_manager.h"

#include <QCoreApplication>
#include <QProcess>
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
  insert(new ToastNotification(
      message, path, [this] { _dismissCurrent(); }, _folderOpener));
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
  // No shell, and the folder goes as a file URL, so no path is ever read as an option. The
  // viewer may outlive the window that asked for it.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
  process->setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(process, &QProcess::finished, process, [process, done] {
    process->readAll();
    process->deleteLater();
    done(QString());
  });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, done](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     done(process->errorString());
                   });
  process->start();
}

}  // namespace quorvel
