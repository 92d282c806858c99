// Saves PDF bytes in the user's Downloads folder (or Documents when there is none), atomically,
// and returns the saved file's full path. A file of that name is never replaced: the new one
// gets the first free name "<name> (1).pdf", "<name> (2).pdf", ... The caller shows the file
// toast with the name that was used.
#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "quorvel/shared/models/result.h"

namespace quorvel {

class PdfDownloadHandler {
 public:
  PdfDownloadHandler() = delete;

  // Fails with "Cannot download an empty PDF file", "File name cannot be empty", a refused name
  // (path separators or ".."), "Desktop download failed: ..." or
  // "Failed to save file to directory: ..." naming the file. ".pdf" is appended unless the name
  // ends with it.
  static QCoro::Task<Result<QString>> downloadPdf(QByteArray bytes, QString fileName);

  struct Item {
    QString fileName;
    QByteArray bytes;
  };
  // Saves every item in order; a failed one does not stop the others. One result per item.
  static QCoro::Task<std::vector<Result<QString>>> downloadAll(std::vector<Item> items);

  // The synchronous steps, for the callers above and the tests.
  static Result<QString> save(const QByteArray& bytes, const QString& fileName);
  static std::optional<QString> downloadsDirectory();
  static Result<QString> saveToDirectory(const QByteArray& bytes, const QString& fileName,
                                         const QString& folder);
  // The name with " (counter)" before its ".pdf"; the name itself for 0.
  static QString numberedFileName(const QString& fileName, int counter);
  static constexpr int kMaxNameCounter = 9999;
};

}  // namespace quorvel
