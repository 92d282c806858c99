/*
 * Saves finished PDF bytes under a checked file name in the user's Downloads folder, or in
 * Documents when no Downloads folder is available. The asynchronous entry points pass the blocking
 * work to another thread, where the name is checked, the folder chosen and the file written.
 * Failures come back as a Result with a kind and a message.
 */
#include "pdf/repos/pdf_download_handler.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "shared/async/off_thread.h"

namespace quorvel {
namespace {

Result<QString> fail(FailureKind kind, const QString& message) {
  return Result<QString>::fail(kind, message.toStdString());
}

// A name that could leave the folder or name another one is refused outright.
bool isPlainFileName(const QString& name) {
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

}  // namespace

std::optional<QString> PdfDownloadHandler::downloadsDirectory() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // The desktop's user folders name the home folder itself for a folder they do not have.
  if (folder.isEmpty() || QDir(folder) == QDir(QDir::homePath())) {
    qDebug().noquote() << "Error getting downloads directory: no Downloads folder is set";
    return std::nullopt;
  }
  return folder;
}

Result<QString> PdfDownloadHandler::saveToDirectory(const QByteArray& bytes,
                                                    const QString& fileName,
                                                    const QString& folder) {
  const QString prefix = QStringLiteral("Failed to save file to directory: ");
  QDir dir(folder);
  // mkpath also creates missing parent folders.
  if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
    return fail(FailureKind::storage,
                prefix + "cannot create folder " + folder + " for " + fileName);
  const QString path = dir.absoluteFilePath(fileName);
  // Guards callers that come here without the name check in save: with folder /docs, the name
  // "sub/a.pdf" resolves to /docs/sub and is refused.
  if (QFileInfo(path).absolutePath() != dir.absolutePath())
    return fail(FailureKind::invalidInput, prefix + fileName + " is not inside " + folder);
  // Written beside the target and renamed over it: a failed write leaves no broken file.
  QSaveFile file(path);
  // The order matters: commit runs only after a complete write, and without it QSaveFile discards
  // its temporary file. A file already there under this name is replaced.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return fail(FailureKind::storage, prefix + fileName + ": " + file.errorString());
  return path;
}

Result<QString> PdfDownloadHandler::save(const QByteArray& bytes, const QString& name) {
  if (bytes.isEmpty()) return fail(FailureKind::invalidInput, "Cannot download an empty PDF file");
  if (name.trimmed().isEmpty()) return fail(FailureKind::invalidInput, "File name cannot be empty");
  if (!isPlainFileName(name))
    return fail(FailureKind::invalidInput,
                "File name must not contain path separators or \"..\": " + name);
  // The test is case-sensitive, so "plan.PDF" is saved as "plan.PDF.pdf".
  const QString fileName = name.endsWith(QLatin1String(".pdf")) ? name : name + ".pdf";
  if (const auto downloads = downloadsDirectory())
    return saveToDirectory(bytes, fileName, *downloads);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty())
    return fail(FailureKind::storage, "Desktop download failed: no Documents location");
  return saveToDirectory(bytes, fileName, documents);
}

QCoro::Task<Result<QString>> PdfDownloadHandler::downloadPdf(QByteArray bytes, QString fileName) {
  // Captures copies, because the work runs on another thread.
  auto work = [bytes, fileName] { return save(bytes, fileName); };
  co_return co_await offThread(QCoreApplication::instance(), work);
}

QCoro::Task<std::vector<Result<QString>>> PdfDownloadHandler::downloadAll(std::vector<Item> items) {
  std::vector<Result<QString>> results;
  // Saved one after another, so results keep the order of the items, and a failed item does not
  // stop the rest. Of two items with the same name, the later one replaces the earlier.
  for (const Item& item : items) {
    Result<QString> saved = co_await downloadPdf(item.bytes, item.fileName);
    results.push_back(std::move(saved));
  }
  co_return results;
}

}  // namespace quorvel
