// The help page and dialog: the manuals rendered from their text sources and saved in the
// Downloads folder of a temporary home, the offline banner, and the dialog's close button.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "quorvel/documents/widgets/help_screen.h"
#include "quorvel/pdf/repos/pdf_download_handler.h"
#include "quorvel/pdf/widgets/manual_pdf.h"
#include "quorvel/shared/widgets/help_dialog.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

QString assetsRoot() {
  return QDir(QStringLiteral(QV_TEST_ASSET_DIR "/..")).absolutePath();
}

// Where the pages under test tell their downloads; alive for the whole test program.
ToastManager* helpToasts() {
  static auto* toasts = new ToastManager;
  return toasts;
}

HelpScope helpScope() {
  return HelpScope{nullptr, assetsRoot(), manualPdf, PdfDownloadHandler::downloadPdf, helpToasts()};
}

// The text poppler reads from PDF bytes.
QString pdfText(const QByteArray& bytes, const QString& folder) {
  const QString path = folder + "/doc.pdf";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  file.close();
  QProcess run;
  run.start("pdftotext", {"-layout", path, "-"});
  run.waitForFinished(60000);
  return QString::fromUtf8(run.readAllStandardOutput());
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) qputenv(name, value);
  }
  QTemporaryDir home;
  std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(HelpTest, EachManualIsRenderedFromItsSourceWithTitleAndPageNumbers) {
  const char* titles[3] = {"5 or 5 rule - Synchronous Belt Installation Tip",
                           "Installation & Maintenance Best Practice",
                           "Installation and Maintenance Guide"};
  for (int i = 0; i < 3; ++i) {
    const char* name = HelpInfoLayout::kManualFiles[i];
    const auto bytes = DownloadHelpManualWidget::manualBytes(helpScope(), name);
    ASSERT_TRUE(bytes) << name << ": " << bytes.failure().message;
    EXPECT_TRUE(bytes.value().startsWith("%PDF"));
    const QString text = pdfText(bytes.value(), home.path());
    EXPECT_TRUE(text.contains(QString::fromLatin1(titles[i]))) << name;
    EXPECT_TRUE(text.contains("Page 1 of")) << name;
  }
  const auto missing = DownloadHelpManualWidget::manualBytes(helpScope(), "absent.pdf");
  EXPECT_FALSE(missing);
  // Without a renderer the manual fails instead of saving nothing.
  EXPECT_FALSE(DownloadHelpManualWidget::manualBytes(HelpScope{nullptr, assetsRoot(), {}, {}, {}},
                                                     HelpInfoLayout::kManualFiles[0]));
  // A copy to look at.
  const auto guide =
      DownloadHelpManualWidget::manualBytes(helpScope(), HelpInfoLayout::kManualFiles[2]);
  QFile out(testing::grabFolder() + "/help_manual_guide.pdf");
  QDir().mkpath(testing::grabFolder());
  if (out.open(QIODevice::WriteOnly)) out.write(guide.value());
}

TEST_F(HelpTest, DownloadButtonsSaveTheirManualsUnderTheirOwnNames) {
  HelpScreen screen(helpScope());
  screen.resize(1300, 900);
  testing::showAndSettle(&screen);
  const auto buttons = screen.findChildren<QPushButton*>("download_manual_button");
  ASSERT_EQ(buttons.size(), 3);
  for (auto* button : buttons) {
    const QString name = button->property("fileName").toString();
    button->click();
    const QString path = home.filePath("Downloads/" + name);
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(path); })) << name.toStdString();
  }
  EXPECT_EQ(QDir(home.filePath("Downloads")).entryList(QDir::Files).size(), 3);
  EXPECT_FALSE(screen.findChild<QWidget*>("offline_banner")->isVisible());
  screen.setOfflineBannerVisible(true);
  EXPECT_TRUE(screen.findChild<QWidget*>("offline_banner")->isVisible());
  testing::grabToPng(&screen, testing::grabFolder() + "/help_screen.png");
}

// The body saves only through the saver it is given: the rendered manual under the button's
// name, and nothing at all (no crash either) without one.
TEST_F(HelpTest, DownloadHandsTheRenderedManualToTheScopesSaver) {
  std::vector<std::pair<QString, QByteArray>> handed;
  HelpScope recording = helpScope();
  recording.saveManual = [&handed](QByteArray bytes,
                                   QString fileName) -> QCoro::Task<Result<QString>> {
    handed.emplace_back(fileName, bytes);
    co_return Result<QString>::success("/saved/" + fileName);
  };
  HelpScope withoutSaver = helpScope();
  withoutSaver.saveManual = nullptr;
  for (const auto& [scope, expectHanded] : {std::pair{recording, 1}, std::pair{withoutSaver, 0}}) {
    handed.clear();
    HelpScreen screen(scope);
    testing::showAndSettle(&screen);
    const auto buttons = screen.findChildren<QPushButton*>("download_manual_button");
    ASSERT_EQ(buttons.size(), 3);
    buttons[1]->click();
    ASSERT_EQ(static_cast<int>(handed.size()), expectHanded);
    if (expectHanded) {
      EXPECT_EQ(handed[0].first, QString::fromLatin1(HelpInfoLayout::kManualFiles[1]));
      EXPECT_TRUE(handed[0].second.startsWith("%PDF"));
    }
    EXPECT_FALSE(QDir(home.filePath("Downloads")).exists());
  }
}

// The two recommendation tables side by side: their headings line up whatever the tables'
// heights, at a wide and a narrow window.
TEST_F(HelpTest, TheRecommendationHeadingsLineUp) {
  HelpScreen screen(helpScope());
  for (const QSize size : {QSize(1300, 900), QSize(1100, 700)}) {
    screen.resize(size);
    testing::showAndSettle(&screen);
    auto* sync = testing::findByName<QWidget>(&screen, "help_sync_header");
    auto* vBelt = testing::findByName<QWidget>(&screen, "help_vbelt_header");
    ASSERT_TRUE(sync && vBelt);
    EXPECT_EQ(sync->height(), vBelt->height()) << size.width();
    EXPECT_EQ(sync->mapTo(&screen, QPoint()).y(), vBelt->mapTo(&screen, QPoint()).y())
        << size.width();
    EXPECT_LE(vBelt->height(), vBelt->sizeHint().height() + 4) << size.width();
  }
}

TEST_F(HelpTest, TheDialogClosesOnlyByItsCloseButton) {
  HelpDialog dialog(helpScope());
  testing::showAndSettle(&dialog);
  EXPECT_FALSE(dialog.findChild<QWidget*>("offline_banner"));
  testing::grabToPng(&dialog, testing::grabFolder() + "/help_dialog.png");
  testing::click(testing::findByName<QWidget>(&dialog, "help_close_button"));
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace quorvel
