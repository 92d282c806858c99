// The results screen end to end against the service emulator: save the project online, save
// another with the emulator stopped (kept on this computer), then download all three reports
// into the Downloads folder of a temporary home.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "quorvel/belt_results/repos/provider_report_source.h"
#include "quorvel/pdf/widgets/painter_pdf_repo.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shared/widgets/toast_overlay.h"
#include "ui/belt_results/results_saving_fixture.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::findByName;
using testing::waitUntil;

// Runs one long user journey on a throwaway home folder, so the projects store, settings and
// Downloads of the real account stay untouched. The base fixture supplies the emulator, sign-in,
// page and save helpers, while this class adds the report source and PDF repo that downloads need.
// The steps share one results cubit and depend on each other: the online save comes first, the
// emulator then stops, and the offline save and downloads run without it.
class SaveAndDownloadJourney : public testing::ResultsSavingTest {
 protected:
  void SetUp() override {
    // The old values are read before the overwrites below, so TearDown has something to put back
    // for later tests in the same process.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    signInWithStore("journey@example.com", "journey", quorvel_test::urlSafeKeyText('j'));
  }
  void TearDown() override {
    // The base cleans up first, while HOME still points at the temporary folder.
    ResultsSavingTest::TearDown();
    for (const auto& [name, value] : saved) qputenv(name, value);
  }

  QTemporaryDir home;
  std::vector<std::pair<const char*, QByteArray>> saved;
  ProviderReportSource reports{provider};
  PainterPdfRepo pdfRepo{QDir(QStringLiteral(QV_TEST_ASSET_DIR "/..")).absolutePath()};
  // Built from the two members above it, so it must stay below them: members are constructed in
  // this order and destroyed in reverse.
  BeltResultCubit results{calculator, reports, pdfRepo};
};

TEST_F(SaveAndDownloadJourney, SaveOnlineThenOfflineThenDownloadTheThreeReports) {
  designExample();
  // The drawing the design screen captured.
  QImage drawing(400, 200, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is filled before it is encoded.
  drawing.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  // The buffer writes into png and has to be open for writing before the image is saved to it.
  buffer.open(QIODevice::WriteOnly);
  drawing.save(&buffer, "PNG");
  results.updateDriveLayoutImage(png);

  BeltResultsScreen::Actions actions;
  SummaryHeaderScope header;
  header.save = scope();
  actions.header = header;
  DownloadLayoutScope downloads;
  downloads.isExistingDriveDesign = [] { return false; };
  downloads.profileSettings = [] {
    return ReportSettings{{"dimension", "Millimetre"},
                          {"power", "Kilowatts"},
                          {"force", "Newton"},
                          {"firstName", "Ada"},
                          {"company", "Acme"}};
  };
  actions.downloads = downloads;
  actions.toasts = &toasts;
  setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
  // Used twice, once for each project, so both pages are built from the same design and actions.
  const auto openScreen = [&] {
    // What the route does: the calculation starts, then the page is built.
    results.calculateDesign(designCubit.state());
    screen = std::make_unique<BeltResultsScreen>(results, designCubit, std::nullopt,
                                                 std::string("Millimetre"), actions);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1500, 900);
    screen->show();
  };
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }, 120000));
  ASSERT_FALSE(results.state().rows().empty());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/journey_results.png");

  EXPECT_EQ(saveAs("Online", "/journey_saved_Online.png"), "Project Saved Successfully");
  // The online save leads to one load of the history, awaited here so that it is over before the
  // page is replaced.
  ASSERT_TRUE(waitUntil([&] { return history.loads == 1; }));
  // These results are that project now; another project is another calculation.
  EXPECT_EQ(findByName<QPushButton>(screen.get(), "save_project_button")->text(), "Update Project");
  // The old page goes first because it holds a reference to the results that are cleared next.
  screen.reset();
  results.clearPreviousResultData();
  results.updateDriveLayoutImage(png);  // as the design screen's Proceed captures it
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }, 120000));
  ASSERT_FALSE(results.state().rows().empty());
  EXPECT_EQ(findByName<QPushButton>(screen.get(), "save_project_button")->text(), "Save Project");
  // Everything from here on runs without the service, the three downloads included.
  EXPECT_EQ(emulator.stop(), 0);
  EXPECT_EQ(saveAs("Offline", "/journey_saved_Offline.png"), "Project Saved on This Computer");
  const auto stored = quorvel_test::await(historyRepo->getAllDriveHistories());
  ASSERT_EQ(stored.size(), 2u);
  std::map<std::string, std::string> statusByName;
  // Keyed by name because the order of the stored records is not part of the test. A missing name
  // would read as an empty status and fail the comparisons below.
  for (const auto& r : stored) statusByName[r->name] = r->syncStatus;
  EXPECT_EQ(statusByName["Online"], "synced");
  EXPECT_EQ(statusByName["Offline"], "created");

  // One tick selects all three formats, which is why three files are awaited later.
  testing::click(findByName<QCheckBox>(screen.get(), "check_box_all"));
  EXPECT_TRUE(results.state().isAllFormatSelected);
  testing::grabToPng(screen.get(), testing::grabFolder() + "/journey_formats.png");
  ToastOverlay overlay(new QWidget, toasts.overlayKey());
  overlay.resize(1280, 720);
  // The overlay is on show before the download starts, so the toast has somewhere to appear.
  testing::showAndSettle(&overlay);
  testing::click(findByName<QWidget>(screen.get(), "download_button"));
  const QDir downloadsDir(home.filePath("Downloads"));
  ASSERT_TRUE(waitUntil([&] { return downloadsDir.entryList({"*.pdf"}, QDir::Files).size() == 3; },
                        120000));
  // Sorted by name, which fixes the order as b, d, r and lets each index be checked against one
  // prefix.
  const QStringList files = downloadsDir.entryList({"*.pdf"}, QDir::Files, QDir::Name);
  EXPECT_TRUE(files[0].startsWith("beltTensioning_"));
  EXPECT_TRUE(files[1].startsWith("driveLayout_"));
  EXPECT_TRUE(files[2].startsWith("resultTable_"));
  EXPECT_FALSE(results.state().isLoading);
  EXPECT_FALSE(results.state().reportError);
  // The toast names every file written, not only the last one.
  const auto toastText = [this] {
    QStringList texts;
    if (ToastCard* card = toasts.currentEntry()) {
      for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
    }
    return texts.join('\n');
  };
  // The files can be on disk before the toast names them, so its text is awaited rather than read
  // once.
  ASSERT_TRUE(waitUntil([&] {
    const QString text = toastText();
    return std::all_of(files.begin(), files.end(),
                       [&](const QString& file) { return text.contains(file); });
  })) << toastText().toStdString();
  EXPECT_TRUE(toastText().contains("have been downloaded")) << toastText().toStdString();
}

}  // namespace
}  // namespace quorvel
