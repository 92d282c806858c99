// Saving reports in a temporary home: the Downloads folder, the Documents fallback, names,
// counted names instead of replacement, refused names and a failing save among several.

#include "quorvel/pdf/repos/pdf_download_handler.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <tuple>

#include "core/event_loop_wait.h"

namespace quorvel {
namespace {

class PdfDownloadHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_home.isValid());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) _saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", _home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", _home.filePath(".config").toUtf8());
  }
  void TearDown() override {
    for (const auto& [name, value] : _saved) qputenv(name, value);
  }

  QString downloads() const { return _home.filePath("Downloads"); }
  QByteArray read(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The desktop's user folders with no Downloads folder (it names the home folder itself).
  void withoutDownloadsFolder() {
    QDir().mkpath(_home.filePath(".config"));
    QFile file(_home.filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  }

  QTemporaryDir _home;
  std::vector<std::pair<const char*, QByteArray>> _saved;
};

Result<QString> download(const QByteArray& bytes, const QString& name) {
  std::optional<Result<QString>> result;
  auto task = PdfDownloadHandler::downloadPdf(bytes, name);
  task.then([&result](Result<QString> r) { result.emplace(std::move(r)); });
  EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
  return result.value_or(Result<QString>::fail(FailureKind::unexpected, "no result"));
}

TEST_F(PdfDownloadHandlerTest, NamesGetThePdfExtensionOnceAndTheFolderIsCreated) {
  // Each name once: a name already taken gets a counter (below).
  const std::pair<QString, QString> cases[] = {{"report", "report.pdf"},
                                               {"other.pdf", "other.pdf"},
                                               {"report.PDF", "report.PDF.pdf"},
                                               {" spaced name ", " spaced name .pdf"}};
  ASSERT_FALSE(QDir(downloads()).exists());
  for (const auto& [name, saved] : cases) {
    const auto result = download("%PDF-1.4 " + name.toUtf8(), name);
    ASSERT_TRUE(result.ok()) << result.failure().message;
    EXPECT_EQ(result.value(), downloads() + "/" + saved);
    EXPECT_EQ(read(result.value()), "%PDF-1.4 " + name.toUtf8());
  }
}

TEST_F(PdfDownloadHandlerTest, SavingTheSameNameAgainKeepsEveryFileUnderACountedName) {
  // Reports of one minute share their name; the earlier files stay as they were.
  const std::pair<QByteArray, QString> cases[] = {
      {"first", "resultTable_20250101_0930.pdf"},
      {"second", "resultTable_20250101_0930 (1).pdf"},
      {"third", "resultTable_20250101_0930 (2).pdf"},
  };
  for (const auto& [bytes, saved] : cases) {
    const auto result = download(bytes, "resultTable_20250101_0930");
    ASSERT_TRUE(result.ok()) << result.failure().message;
    EXPECT_EQ(result.value(), downloads() + "/" + saved);
  }
  for (const auto& [bytes, saved] : cases) EXPECT_EQ(read(downloads() + "/" + saved), bytes);
  // Nothing else is left behind, hidden scratch files included.
  EXPECT_EQ(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(PdfDownloadNames, ACounterGoesBeforeThePdfExtension) {
  const std::tuple<QString, int, QString> cases[] = {
      {"driveLayout_20250314_0905.pdf", 0, "driveLayout_20250314_0905.pdf"},
      {"driveLayout_20250314_0905.pdf", 1, "driveLayout_20250314_0905 (1).pdf"},
      {"report.PDF.pdf", 12, "report.PDF (12).pdf"},
      {"no extension", 2, "no extension (2)"},
  };
  for (const auto& [name, counter, expected] : cases) {
    EXPECT_EQ(PdfDownloadHandler::numberedFileName(name, counter), expected) << name.toStdString();
  }
}

TEST_F(PdfDownloadHandlerTest, BadInputFailsWithItsMessageAndWritesNothing) {
  const std::tuple<QByteArray, QString, std::string> cases[] = {
      {"", "report", "Cannot download an empty PDF file"},
      {"pdf", "", "File name cannot be empty"},
      {"pdf", "   ", "File name cannot be empty"},
      {"pdf", "../escape", "File name must not contain path separators or \"..\": ../escape"},
      {"pdf", "sub/report", "File name must not contain path separators or \"..\": sub/report"},
      {"pdf", "sub\\report", "File name must not contain path separators or \"..\": sub\\report"},
      {"pdf", "..", "File name must not contain path separators or \"..\": .."},
      {"pdf", "/tmp/absolute",
       "File name must not contain path separators or \"..\": /tmp/absolute"},
  };
  for (const auto& [bytes, name, message] : cases) {
    const auto result = download(bytes, name);
    ASSERT_FALSE(result.ok()) << name.toStdString();
    EXPECT_EQ(result.failure().message, message);
  }
  EXPECT_TRUE(
      QDir(_home.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PdfDownloadHandlerTest, WithoutADownloadsFolderTheDocumentsFolderIsUsed) {
  withoutDownloadsFolder();
  const auto result = download("pdf", "driveLayout_20250101_0930");
  ASSERT_TRUE(result.ok()) << result.failure().message;
  EXPECT_EQ(result.value(), _home.filePath("Papers/driveLayout_20250101_0930.pdf"));
  EXPECT_FALSE(QDir(downloads()).exists());
}

TEST_F(PdfDownloadHandlerTest, AFailedSaveNamesTheFile) {
  // A plain file where the Downloads folder should be.
  QFile blocker(downloads());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto result = download("pdf", "beltTensioning_20250101_0930");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message.rfind("Failed to save file to directory: ", 0), 0u);
  EXPECT_NE(result.failure().message.find("beltTensioning_20250101_0930.pdf"), std::string::npos)
      << result.failure().message;
}

TEST_F(PdfDownloadHandlerTest, AFailingReportDoesNotStopTheOthers) {
  std::optional<std::vector<Result<QString>>> results;
  auto task = PdfDownloadHandler::downloadAll({{"driveLayout_1", "a"},
                                               {"bad/name", "b"},
                                               {"resultTable_1", ""},
                                               {"beltTensioning_1", "c"}});
  task.then([&results](std::vector<Result<QString>> r) { results.emplace(std::move(r)); });
  ASSERT_TRUE(testing::waitUntil([&] { return results.has_value(); }));
  ASSERT_EQ(results->size(), 4u);
  EXPECT_TRUE((*results)[0].ok());
  EXPECT_FALSE((*results)[1].ok());
  EXPECT_NE((*results)[1].failure().message.find("bad/name"), std::string::npos);
  EXPECT_FALSE((*results)[2].ok());
  ASSERT_TRUE((*results)[3].ok());
  EXPECT_EQ(read((*results)[3].value()), "c");
  EXPECT_EQ(QDir(downloads()).entryList(QDir::Files),
            (QStringList{"beltTensioning_1.pdf", "driveLayout_1.pdf"}));
}

}  // namespace
}  // namespace quorvel
