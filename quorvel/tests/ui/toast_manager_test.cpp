#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include "quorvel/shared/widgets/toast_manager.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::click;
using testing::findByName;
using testing::waitUntil;

// A window with the toast overlay over a page, and a folder opener that records its calls.
struct ToastFixture : ::testing::Test {
  ToastManager manager;
  std::unique_ptr<ToastOverlay> overlay;
  std::vector<QString> opened;
  QString openError;

  void SetUp() override {
    overlay = std::make_unique<ToastOverlay>(new QLabel("page"), manager.overlayKey());
    overlay->resize(900, 600);
    testing::showAndSettle(overlay.get());
    manager.setFolderOpener([this](const QString& folder, auto done) {
      opened.push_back(folder);
      done(openError);
    });
  }
  void TearDown() override {
    overlay.reset();
    manager.setFolderOpener({});
  }
  QStringList texts(QWidget* toast) const {
    QStringList out;
    for (auto* label : toast->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) out << label->text();
    }
    return out;
  }
};

TEST_F(ToastFixture, ANewToastReplacesTheShownOneAtOnce) {
  manager.showSuccess("Record deleted successfully", "Delete");
  QPointer<ToastCard> first = manager.currentEntry();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration(), std::chrono::seconds(4));

  manager.showWarning("Ensure you are connected to the internet to access this feature.",
                      "You're Offline");
  // Gone at once, without its exit animation: hidden now, deleted with the next turn of the
  // event loop (a click on the card itself may be what replaced it); with it went its timer.
  ASSERT_TRUE(first.isNull() || first->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ToastCard* second = manager.currentEntry();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->duration(), std::chrono::seconds(5));
  EXPECT_EQ(overlay->findChildren<ToastCard*>().size(), 1);
  auto* alert = qobject_cast<AlertToastNotification*>(second);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->type(), AlertType::warning);
  EXPECT_EQ(texts(second), (QStringList{"You're Offline",
                                        "Ensure you are connected to the internet to access this "
                                        "feature."}));

  manager.showToast("/tmp/reports", "File a.pdf has been downloaded");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(overlay->findChildren<ToastCard*>().size(), 1);
  EXPECT_NE(qobject_cast<ToastNotification*>(manager.currentEntry()), nullptr);
}

TEST_F(ToastFixture, ACardIsAsWideAsItsTextsWithinItsBounds) {
  // (Each card keeps 6 px on either side for its shadow.)
  const struct {
    QString message;
    bool wraps;
  } cases[] = {
      {"File drive_layout.pdf has been downloaded", false},
      {"File Fan line 3 of the north hall as revised after the second site visit.pdf has been "
       "downloaded",
       true},
  };
  for (const auto& c : cases) {
    manager.showToast("/tmp/reports", c.message);
    ToastCard* card = manager.currentEntry();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card->y() >= 0; }));  // slid into place
    auto* message = findByName<QLabel>(card, "toast_message");
    message->ensurePolished();
    const int oneLine = message->fontMetrics().lineSpacing();
    EXPECT_GE(card->width(), 300 + 12);
    EXPECT_LE(card->width(), 400 + 12);
    testing::grabToPng(card,
                       testing::grabFolder() + (c.wraps ? "/toast_long.png" : "/toast_short.png"));
    if (c.wraps) {
      EXPECT_EQ(card->width(), 400 + 12);
      EXPECT_GT(message->height(), oneLine * 3 / 2);
    } else {
      EXPECT_GT(card->width(), 300 + 12) << "the short message does not wrap at the minimum";
      EXPECT_LT(message->height(), oneLine * 3 / 2);
    }
  }
}

TEST_F(ToastFixture, AlertsTakeTheirLookFromTheType) {
  const struct {
    AlertType type;
    const char* text;
    quint32 background;
  } cases[] = {
      {AlertType::info, "AlertType.info", 0xFF323232},
      {AlertType::success, "AlertType.success", 0xFFFFA500},
      {AlertType::warning, "AlertType.warning", 0xFFFFA500},
      {AlertType::error, "AlertType.error", 0xFFD32F2F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alertTypeText(c.type).toStdString(), c.text);
    manager.showAlert(c.type, std::chrono::seconds(3), "message", "title");
    ASSERT_NE(manager.currentEntry(), nullptr);
    EXPECT_EQ(manager.currentEntry()->backgroundColor().rgba(), c.background) << c.text;
  }
}

TEST_F(ToastFixture, AnEmptyTitleLeavesOnlyIconMessageAndClose) {
  manager.showSuccess("Record copied successfully", "");
  ToastCard* toast = manager.currentEntry();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->findChild<QLabel*>("toast_title"), nullptr);
  EXPECT_EQ(texts(toast), QStringList{"Record copied successfully"});
  EXPECT_NE(toast->findChild<QLabel*>("toast_icon"), nullptr);
  EXPECT_NE(toast->closeButton(), nullptr);
}

TEST_F(ToastFixture, TheCloseButtonOnlyDismisses) {
  manager.showToast("/tmp/reports", "File a.pdf has been downloaded");
  QPointer<ToastCard> toast = manager.currentEntry();
  ASSERT_TRUE(toast);
  EXPECT_EQ(texts(toast), (QStringList{"Download Complete", "File a.pdf has been downloaded"}));
  click(toast->closeButton());
  EXPECT_TRUE(toast->isDismissing());
  ASSERT_TRUE(waitUntil([&] { return toast.isNull(); }));
  EXPECT_EQ(manager.currentEntry(), nullptr);
  EXPECT_TRUE(opened.empty());
}

TEST_F(ToastFixture, ClickingTheFileToastOpensItsFolderThenDismisses) {
  manager.showToast("/home/user/Downloads/reports", "File a.pdf has been downloaded");
  QPointer<ToastCard> toast = manager.currentEntry();
  ASSERT_TRUE(toast);
  click(toast, QPoint(40, toast->height() / 2));
  EXPECT_EQ(opened, std::vector<QString>{"/home/user/Downloads/reports"});  // path unchanged
  ASSERT_TRUE(waitUntil([&] { return toast.isNull(); }));
  EXPECT_EQ(manager.currentEntry(), nullptr);
}

// Nothing on the computer opens folders: the user is told so in words, with where the file is,
// in place of the file's toast; the opener's own reason is for the log only.
TEST_F(ToastFixture, AFolderNothingOpensIsSaidInWords) {
  openError = "no application opens the folder";
  manager.showToast("/tmp/reports", "File a.pdf has been downloaded");
  QPointer<ToastCard> toast = manager.currentEntry();
  ASSERT_TRUE(toast);
  click(toast, QPoint(40, toast->height() / 2));
  EXPECT_EQ(opened.size(), 1u);
  ToastCard* told = manager.currentEntry();
  ASSERT_NE(told, nullptr);
  ASSERT_NE(told, toast.data());
  const QString words = texts(told).join(" ");
  EXPECT_TRUE(words.contains("No application on this computer opens folders"))
      << words.toStdString();
  EXPECT_TRUE(words.contains("saved in /tmp/reports")) << words.toStdString();
  EXPECT_FALSE(words.contains(openError)) << words.toStdString();
}

TEST_F(ToastFixture, WithoutAnOverlayNothingIsShownAndNothingFails) {
  overlay.reset();
  EXPECT_EQ(manager.overlayKey().currentState(), nullptr);
  manager.showSuccess("Record updated successfully", "Update");
  EXPECT_EQ(manager.currentEntry(), nullptr);
}

TEST(ToastFolderOpenerTest, AMissingOpenerProgramIsReportedNotThrown) {
  // The default opener with a folder; whatever the desktop does, the callback comes once.
  int answers = 0;
  ToastManager::openFolderInFileManager("/nonexistent/folder", [&](const QString&) { ++answers; });
  ASSERT_TRUE(waitUntil([&] { return answers > 0; }, 30000));
  EXPECT_EQ(answers, 1);
}

// Stands in for the desktop's opener of files: records what it was asked to open.
class FileOpener : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

// The default opener is the desktop's, as for links, never one named program (none on the path
// here): where nothing opens folders the user is told so in words; where the desktop has an
// opener, it gets the folder as a file URL and the toast goes.
TEST(DesktopFolderOpener, OpensThroughTheDesktopsOpenerAndSaysWhenNothingCan) {
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", bin.path().toUtf8());
  ToastManager manager;
  ToastOverlay overlay(new QLabel("page"), manager.overlayKey());
  overlay.resize(900, 600);
  testing::showAndSettle(&overlay);
  const QString folder = bin.filePath("Downloads");
  QDir().mkpath(folder);
  auto shownWords = [&] {
    QStringList out;
    for (auto* label : manager.currentEntry()->findChildren<QLabel*>()) out << label->text();
    return out.join(" ");
  };

  manager.showToast(folder, "File a.pdf has been downloaded");
  click(manager.currentEntry(), QPoint(40, manager.currentEntry()->height() / 2));
  ASSERT_TRUE(waitUntil([&] {
    return manager.currentEntry() && shownWords().contains("No application on this computer");
  }));
  EXPECT_TRUE(shownWords().contains("Your file is saved in " + folder))
      << shownWords().toStdString();

  FileOpener desktop;
  QDesktopServices::setUrlHandler("file", &desktop, "open");
  manager.showToast(folder, "File a.pdf has been downloaded");
  QPointer<ToastCard> toast = manager.currentEntry();
  ASSERT_TRUE(toast);
  click(toast, QPoint(40, toast->height() / 2));
  EXPECT_EQ(desktop.opened, std::vector<QUrl>{QUrl::fromLocalFile(folder)});
  EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }));
  QDesktopServices::unsetUrlHandler("file");
  qputenv("PATH", savedPath);
}

}  // namespace
}  // namespace quorvel

#include "toast_manager_test.moc"
