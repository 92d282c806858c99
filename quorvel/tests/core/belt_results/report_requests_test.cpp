// The report requests of the results holder: the format toggles, the settings handed to the
// pages, which pages are rendered from which data, and failures that must end the loading.
#include <gtest/gtest.h>

#include "core/event_loop_wait.h"
#include "core/no_calculator.h"
#include "core/store_test_support.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"

namespace quorvel {
namespace {

using quorvel_test::await;

using quorvel_test::NoCalculator;

// Gives report data without a drive and notes what it was asked. A call is recorded before a
// failure is thrown, so failed requests count too.
class RecordingSource : public BeltReportSource {
 public:
  std::optional<ReportData> calculatePdfValues(bool tensioning, bool layout,
                                               const ReportSettings& settings,
                                               const SolutionData& solution) override {
    calls.push_back({tensioning, layout, solution.beltPartNumber});
    lastSettings = settings;
    if (fail) throw std::runtime_error("no drive");
    // An int is no std::exception, so a handler for std::exception misses it, and it carries no
    // text to report.
    if (failWithoutMessage) throw 7;
    ReportData d;
    d.beltPartNumber = QString::fromStdString(solution.beltPartNumber);
    // Marks which kind of data was asked for. The PDF double copies this name into its page entry,
    // which shows what data a page was drawn from.
    d.categoryName = layout ? "layout data" : "tension data";
    return d;
  }
  struct Call {
    bool tensioning, layout;
    std::string part;
  };
  std::vector<Call> calls;
  ReportSettings lastSettings;
  bool fail = false;
  bool failWithoutMessage = false;
};

// Draws nothing. Each method notes its page with the data it received and returns one letter as
// the bytes, so a test can tell which pages were asked for, in what order and from what.
class RecordingPdfRepo : public PdfRepo {
 public:
  QCoro::Task<Result<QByteArray>> generateLayoutPDF(QByteArray png, ReportData data,
                                                    ReportSettings) override {
    pages.push_back("layout:" + data.categoryName.toStdString() + ":" + png.toStdString());
    // This failure comes back as a Result, while the report source throws, so the cubit has to
    // handle both. The page is already recorded by then.
    if (failLayout) co_return Result<QByteArray>::fail(FailureKind::unexpected, "font missing");
    co_return QByteArray("L");
  }
  QCoro::Task<Result<QByteArray>> generateTensioningPDF(ReportData data, ReportSettings) override {
    pages.push_back("tension:" + data.categoryName.toStdString());
    co_return QByteArray("T");
  }
  QCoro::Task<Result<QByteArray>> generateResultTablePDF(
      ReportSettings, std::vector<ReportSolutionRow> rows) override {
    std::string order;
    for (const auto& r : rows) order += r.beltPartNumber.toStdString() + ",";
    pages.push_back("table:" + order);
    co_return QByteArray("R");
  }
  std::vector<std::string> pages;
  bool failLayout = false;
};

SolutionData partSolution(const char* part, double cost) {
  SolutionData s;
  s.beltPartNumber = part;
  s.driveCost = cost;
  return s;
}

class ReportRequestsTest : public ::testing::Test {
 protected:
  // Rows as a calculation leaves them: the solutions in engine order, row "1" selected.
  void SetUp() override {
    cubit.updateDriveLayoutImage(QByteArray("png"));
    // Four solutions out of cost order, two of them without a price, so the table's order is not
    // the engine's.
    std::vector<SolutionData> solutions = {partSolution("A", 300), partSolution("B", -1),
                                           partSolution("C", 250), partSolution("D", -1)};
    std::vector<BeltResult> rows(solutions.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].id = std::to_string(i);
    state().solutionDataList = std::make_shared<const std::vector<SolutionData>>(solutions);
    state().beltResultList = std::make_shared<const std::vector<BeltResult>>(rows);
    // Position 2 is part C, the part the report data must be asked for.
    cubit.changeBeltResultSelection("2");
  }
  // Sets the fields a calculation would set, through the holder's public operations where
  // there are some.
  BeltResultState& state() { return const_cast<BeltResultState&>(cubit.state()); }

  NoCalculator calculator;
  RecordingSource source;
  RecordingPdfRepo pdf;
  BeltResultCubit cubit{calculator, source, pdf};
};

TEST_F(ReportRequestsTest, TogglesKeepAllExactlyWhenTheThreePagesAreChosen) {
  cubit.toggleTablePDFFormat(true);
  // Two of the three pages leave the all flag off, the third switches it on, and dropping one
  // clears it again.
  cubit.toggleDriveLayoutPDFFormat(true);
  EXPECT_FALSE(cubit.state().isAllFormatSelected);
  cubit.toggleBeltTensionPDFFormat(true);
  EXPECT_TRUE(cubit.state().isAllFormatSelected);
  cubit.toggleDriveLayoutPDFFormat(false);
  EXPECT_FALSE(cubit.state().isAllFormatSelected);
  cubit.toggleAllPDFFormat(true);
  EXPECT_TRUE(cubit.state().isDriveLayoutFormatSelected && cubit.state().isTableFormatSelected &&
              cubit.state().isBeltTensionFormatSelected && cubit.state().isAllFormatSelected);
  cubit.toggleAllPDFFormat(false);
  EXPECT_FALSE(cubit.state().isDriveLayoutFormatSelected || cubit.state().isTableFormatSelected ||
               cubit.state().isBeltTensionFormatSelected || cubit.state().isAllFormatSelected);
}

TEST_F(ReportRequestsTest, SettingsCarryTheReportUnitsAndTheCustomerInformation) {
  struct Case {
    // The first line holds the profile's texts, the second the texts expected in the settings. The
    // match is exact: Millimetre gives mm, but millimetre in small letters is unknown and gives
    // Inch.
    const char *dimension, *power, *force;
    const char *mm, *kw, *n;
  };
  // A unit text the profile does not know gives the profile's default (the design screen told
  // the user): inches, horsepower, newtons; never pounds under a text naming none.
  for (const Case& c : {Case{"Millimetre", "Kilowatts", "Newton", "mm", "kW", "N"},
                        Case{"Inches", "Horsepower", "Lbs", "Inch", "Hp", "Lbs"},
                        Case{"Millimetre", "Kilowatts", "Pound", "mm", "kW", "N"},
                        Case{"Inches", "Horsepower", "N", "Inch", "Hp", "N"},
                        Case{"millimetre", "kilowatts", "newton", "Inch", "Hp", "N"},
                        Case{"millimetre", "kilowatts", "lbs", "Inch", "Hp", "N"},
                        Case{nullptr, nullptr, nullptr, "Inch", "Hp", "N"}}) {
    ReportSettings profile{{"company", "Acme"}};
    // A null leaves the unit keys out of the profile altogether, which must give the defaults as
    // well.
    if (c.dimension) {
      profile["dimension"] = c.dimension;
      profile["power"] = c.power;
      profile["force"] = c.force;
    }
    const ReportSettings s = reportSettingsOf(profile, "Site 4");
    EXPECT_EQ(s["dimension"].toString(), c.mm);
    EXPECT_EQ(s["power"].toString(), c.kw);
    EXPECT_EQ(s["force"].toString(), c.n);
    EXPECT_EQ(s["customerInfo"].toString(), "Site 4");
    EXPECT_EQ(s["company"].toString(), "Acme");
  }
  // The time is cut to the minute, so 9:30:59 gives 0930 and is not rounded up.
  EXPECT_EQ(reportFileName("resultTable", QDateTime(QDate(2025, 1, 1), QTime(9, 30, 59))),
            "resultTable_20250101_0930.pdf");
}

TEST_F(ReportRequestsTest, WhichPagesFromWhichData) {
  struct Case {
    const char* what;
    bool table, layout, tension;
    std::vector<std::string> pages;
    std::size_t dataCalls;
    bool layoutBytes, tensionBytes, tableBytes;
  };
  // The table runs by cost with unpriced solutions first: B and D at -1, then C at 250 and A at
  // 300. It needs no report data. Layout and tensioning share one request for data, made with the
  // layout flag, and tensioning alone makes its own without it.
  const std::vector<Case> cases = {
      {"table only", true, false, false, {"table:B,D,C,A,"}, 0, false, false, true},
      {"layout and tension",
       false,
       true,
       true,
       {"layout:layout data:png", "tension:layout data"},
       1,
       true,
       true,
       false},
      {"tension only", false, false, true, {"tension:tension data"}, 1, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pdf.pages.clear();
    source.calls.clear();
    // One cubit serves all cases, so the choices of the case before are taken back first.
    cubit.toggleAllPDFFormat(false);
    cubit.toggleTablePDFFormat(c.table);
    cubit.toggleDriveLayoutPDFFormat(c.layout);
    cubit.toggleBeltTensionPDFFormat(c.tension);
    await(cubit.generatePdf({{"dimension", "Millimetre"}}));
    EXPECT_EQ(pdf.pages, c.pages);
    ASSERT_EQ(source.calls.size(), c.dataCalls);
    if (c.dataCalls) {
      EXPECT_EQ(source.calls[0].part, "C");  // the selected row's own solution
      EXPECT_EQ(source.calls[0].layout, c.layout);
      EXPECT_EQ(source.lastSettings["dimension"].toString(), "mm");
    }
    const auto& s = cubit.state();
    EXPECT_TRUE(s.isPdfGenerationCompleted);
    EXPECT_TRUE(s.isLoading);  // until the screen has taken the bytes
    EXPECT_EQ(s.driveLayoutBytes.has_value(), c.layoutBytes);
    EXPECT_EQ(s.beltTensioningBytes.has_value(), c.tensionBytes);
    EXPECT_EQ(s.resultTableBytes.has_value(), c.tableBytes);
    EXPECT_FALSE(s.reportError);
    // Takes the bytes away and ends the loading. The next case needs this fresh start.
    cubit.clearPdfData();
    EXPECT_FALSE(cubit.state().isLoading || cubit.state().isPdfGenerationCompleted ||
                 cubit.state().resultTableBytes);
  }
  // The table's order did not change the list the ids index.
  cubit.changeBeltResultSelection("0");
  cubit.toggleAllPDFFormat(false);
  cubit.toggleDriveLayoutPDFFormat(true);
  await(cubit.generatePdf({}));
  EXPECT_EQ(source.calls.back().part, "A");
}

TEST_F(ReportRequestsTest, RequestsWithoutRowOrPageAreIgnored) {
  int published = 0;
  cubit.listen(nullptr, [&](const BeltResultState&) { ++published; });
  await(cubit.generatePdf({}));  // no page chosen
  cubit.toggleTablePDFFormat(true);
  // Counting starts again here, so that a state published by the toggle is not taken for one from
  // the request.
  published = 0;
  // An empty id counts as no selection. It is written directly because the count must stay at 0.
  state().selectedResultId = std::string();
  await(cubit.generatePdf({}));
  EXPECT_EQ(published, 0);
  EXPECT_TRUE(pdf.pages.empty());
}

TEST_F(ReportRequestsTest, PagesThatCannotBeRenderedAreNamedAndTheOthersDelivered) {
  cubit.toggleAllPDFFormat(true);
  pdf.failLayout = true;
  await(cubit.generatePdf({}));
  // A copy, as clearPdfData() below empties the cubit's state.
  auto s = cubit.state();
  EXPECT_TRUE(s.isPdfGenerationCompleted);
  EXPECT_FALSE(s.driveLayoutBytes);
  EXPECT_TRUE(s.beltTensioningBytes);
  EXPECT_TRUE(s.resultTableBytes);
  ASSERT_TRUE(s.reportError);
  EXPECT_NE(s.reportError->find("Drive layout: font missing"), std::string::npos);
  cubit.clearPdfData();

  // No drawing captured, and report data that cannot be built.
  pdf.failLayout = false;
  state().driveLayoutImage.reset();
  // The layout page now lacks both its drawing and its data, and the data failure is the one
  // reported. The table uses neither and is still delivered.
  source.fail = true;
  await(cubit.generatePdf({}));
  s = cubit.state();
  ASSERT_TRUE(s.reportError);
  EXPECT_NE(s.reportError->find("Drive layout: no drive"), std::string::npos);
  EXPECT_NE(s.reportError->find("Belt tensioning: no drive"), std::string::npos);
  EXPECT_TRUE(s.resultTableBytes);
  cubit.clearPdfData();
  EXPECT_FALSE(cubit.state().isLoading);

  // A selected id that is not a position of the list.
  source.fail = false;
  // There are four solutions, so 9 is no position. Unlike an empty id this is reported instead of
  // ignored.
  cubit.changeBeltResultSelection("9");
  await(cubit.generatePdf({}));
  ASSERT_TRUE(cubit.state().reportError);
  EXPECT_NE(cubit.state().reportError->find("not among the solutions"), std::string::npos);
}

// Report data that fail without a message are a failure of those pages like any other: the
// loading ends and the other pages are delivered.
TEST_F(ReportRequestsTest, ReportDataThatFailWithoutAMessageAreAnUnknownError) {
  cubit.toggleAllPDFFormat(true);
  // The thrown value has no text, so the message names the page and puts unknown error in place of
  // a reason.
  source.failWithoutMessage = true;
  await(cubit.generatePdf({}));
  const auto s = cubit.state();
  EXPECT_TRUE(s.isPdfGenerationCompleted);
  ASSERT_TRUE(s.reportError);
  EXPECT_NE(s.reportError->find("Drive layout: unknown error"), std::string::npos);
  EXPECT_NE(s.reportError->find("Belt tensioning: unknown error"), std::string::npos);
  EXPECT_TRUE(s.resultTableBytes);
  cubit.clearPdfData();
  EXPECT_FALSE(cubit.state().isLoading);
}

}  // namespace
}  // namespace quorvel
