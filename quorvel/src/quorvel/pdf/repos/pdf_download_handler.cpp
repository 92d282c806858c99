#include "quorvel/pdf/repos/pdf_download_handler.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "quorvel/pdf/pdf_log.h"
#include "quorvel/shared/async/off_thread.h"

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

// Moves from to to unless to exists (EEXIST then); 0 or the error number.
int moveNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a hard link fails the same way on an existing name.
  if (::link(from.constData(), to.constData()) != 0) return errno;
  ::unlink(from.constData());
  return 0;
}

}  // namespace

std::optional<QString> PdfDownloadHandler::downloadsDirectory() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // The desktop's user folders name the home folder itself for a folder they do not have.
  if (folder.isEmpty() || QDir(folder) == QDir(QDir::homePath())) {
    qCDebug(lcPdf).noquote() << "Error getting downloads directory: no Downloads folder is set";
    return std::nullopt;
  }
  return folder;
}

Result<QString> PdfDownloadHandler::saveToDirectory(const QByteArray& bytes,
                                                    const QString& fileName,
                                                    const QString& folder) {
  const QString prefix = QStringLiteral("Failed to save file to directory: ");
  QDir dir(folder);
  if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
    return fail(FailureKind::storage,
                prefix + "cannot create folder " + folder + " for " + fileName);
  const QString path = dir.absoluteFilePath(fileName);
  if (QFileInfo(path).absolutePath() != dir.absolutePath())
    return fail(FailureKind::invalidInput, prefix + fileName + " is not inside " + folder);
  // Written complete beside the target, then moved to the first free name: a failed write
  // leaves no broken file, and a file already there is never replaced.
  QTemporaryFile file(dir.absoluteFilePath(QStringLiteral(".download-XXXXXX.part")));
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() ||
      ::fsync(file.handle()) != 0)
    return fail(FailureKind::storage, prefix + fileName + ": " + file.errorString());
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther);
  const QByteArray written = QFile::encodeName(file.fileName());
  for (int counter = 0; counter <= kMaxNameCounter; ++counter) {
    const QString candidate = dir.absoluteFilePath(numberedFileName(fileName, counter));
    const int error = moveNoReplace(written, QFile::encodeName(candidate));
    if (error == 0) {
      file.setAutoRemove(false);
      return candidate;
    }
    if (error != EEXIST)
      return fail(FailureKind::storage,
                  prefix + fileName + ": " + QString::fromLocal8Bit(std::strerror(error)));
  }
  return fail(FailureKind::storage,
              prefix + fileName + ": too many files of that name in " + folder);
}

QString PdfDownloadHandler::numberedFileName(const QString& fileName, int counter) {
  if (counter == 0) return fileName;
  const QString suffix = QStringLiteral(".pdf");
  const bool hasSuffix = fileName.endsWith(suffix);
  const QString stem = hasSuffix ? fileName.chopped(suffix.size()) : fileName;
  return stem + QStringLiteral(" (%1)").arg(counter) + (hasSuffix ? suffix : QString());
}

Result<QString> PdfDownloadHandler::save(const QByteArray& bytes, const QString& name) {
  if (bytes.isEmpty()) return fail(FailureKind::invalidInput, "Cannot download an empty PDF file");
  if (name.trimmed().isEmpty()) return fail(FailureKind::invalidInput, "File name cannot be empty");
  if (!isPlainFileName(name))
    return fail(FailureKind::invalidInput,
                "File name must not contain path separators or \"..\": " + name);
  const QString fileName = name.endsWith(QLatin1String(".pdf")) ? name : name + ".pdf";
  if (const auto downloads = downloadsDirectory())
    return saveToDirectory(bytes, fileName, *downloads);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty())
    return fail(FailureKind::storage, "Desktop download failed: no Documents location");
  return saveToDirectory(bytes, fileName, documents);
}

QCoro::Task<Result<QString>> PdfDownloadHandler::downloadPdf(QByteArray bytes, QString fileName) {
  auto work = [bytes, fileName] { return save(bytes, fileName); };
  co_return co_await offThread(QCoreApplication::instance(), work);
}

QCoro::Task<std::vector<Result<QString>>> PdfDownloadHandler::downloadAll(std::vector<Item> items) {
  std::vector<Result<QString>> results;
  for (const Item& item : items) {
    Result<QString> saved = co_await downloadPdf(item.bytes, item.fileName);
    results.push_back(std::move(saved));
  }
  co_return results;
}

}  // namespace quorvel
