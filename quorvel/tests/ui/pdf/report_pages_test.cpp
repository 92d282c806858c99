// The three PDF reports as poppler reads them back: labels, values and unit conversions per page
// kind and unit system, the header and footer, pagination, failures, and the pages' pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "quorvel/pdf/widgets/drive_details_page.h"
#include "quorvel/pdf/widgets/painter_pdf_repo.h"
#include "quorvel/pdf/widgets/report_layout.h"
#include "quorvel/pdf/widgets/result_table_page.h"
#include "ui/pdf/report_fixtures.h"

namespace quorvel {
namespace {

using namespace quorvel::test;

const QDate kToday(2026, 12, 13);

PainterPdfRepo repo(const QString& root = assetsRoot()) {
  return PainterPdfRepo(root, [] { return kToday; });
}

QString onePage(const Result<QByteArray>& pdf) {
  EXPECT_TRUE(pdf.ok()) << (pdf.ok() ? "" : pdf.failure().message);
  if (!pdf.ok()) return {};
  const QStringList pages = pdfPages(pdf.value());
  EXPECT_EQ(pages.size(), 1);
  return pages.join("\n");
}

// A text per line with the layout's runs of blanks reduced to one, so a label and its value
// read as "Label: value".
QString squeezed(QString text) {
  return text.replace(QRegularExpression("[ \\t]+"), " ");
}

void expectContainsAll(const QString& text, const QStringList& wanted, const QStringList& absent,
                       const std::string& context) {
  const QString flat = squeezed(text);
  for (const QString& w : wanted)
    EXPECT_TRUE(flat.contains(w)) << context << ": missing \"" << w.toStdString() << "\"\n"
                                  << flat.toStdString();
  for (const QString& a : absent)
    EXPECT_FALSE(flat.contains(a)) << context << ": unexpected \"" << a.toStdString() << "\"";
}

TEST(DriveLayoutReportTest, LabelsValuesAndConversionsPerUnitSystemAndBeltKind) {
  struct Case {
    const char* name;
    ReportData data;
    ReportSettings settings;
    QStringList wanted;
    QStringList absent;
  };
  const QStringList common{"Drive Layout",
                           "Drive Conditions",
                           "DriveR",
                           "Belt",
                           "DriveN",
                           "Sun, Dec 13, 2026",
                           "Acme Works | Engineer",
                           "Ada Moss",
                           "Line 4 conveyor",
                           "Required: 1.5",
                           "Actual: 2.25",
                           "Annual Energy Used: 1234.5",
                           "Energy Cost: 0.12 $/kWh",
                           "Noise Level: 72 dB(A)",
                           "Belt Speed: 2450.75 ft/min",
                           "Mass: 0.123 kg/m",
                           "RPM: 1750.0",
                           "RPM: 875.0",
                           "P32-8M-30",
                           "70001234",
                           "1610-24",
                           "1200-8M-30",
                           "70009999",
                           "Installed belt",
                           "24 Hr Run In",
                           "88.4 Hz",
                           "72.2 Hz",
                           "Shaft Size: 24 mm",
                           "Check the pulley alignment.",
                           "Page 1 of 1"};
  const Case cases[] = {
      {"synchronous metric",
       synchronousData(),
       metricSettings(),
       common + QStringList{"Power Load: 10.0 kW", "Center Distance: 508.0 mm",
                            "Installation: 100.0 N", "Operating: 430.0 N", "Weight: 2.0 kg",
                            "Weight: 4.5 kg", "# of Teeth: 32", "# of Teeth: 64",
                            "Tooth Pitch: 8.0 mm", "Pitch Dia.: 81.487 mm",
                            "Pitch Dia.: 162.975 mm", "Flange Dia.: -", "Flange Dia.: 212.35 mm",
                            "Drive Width: 38.1 mm", "Power Rating: 14.2 kW", "430.0 N 100.0 N",
                            "3.17 mm 3.17 mm", "254.0 mm 254.0 mm", "Synchronous Belts"},
       {"Datum Dia.", "Outside Dia.", "Inch", "Lbs"}},
      {"synchronous imperial",
       synchronousData(),
       imperialSettings(),
       common + QStringList{"Power Load: 13.4 Hp", "Center Distance: 20.0 Inch",
                            "Installation: 22.5 Lbs", "Operating: 96.6 Lbs", "Weight: 4.4 Lbs",
                            "Tooth Pitch: 0.31 Inch", "Pitch Dia.: 3.208 Inch",
                            "Drive Width: 1.5 Inch", "Power Rating: 19.0 Hp", "96.6 Lbs 22.5 Lbs",
                            "0.13 Inch 0.13 Inch", "10.0 Inch 10.0 Inch"},
       {"Datum Dia.", " kW", " kg "}},
      {"friction metric",
       frictionData(),
       metricSettings(),
       common + QStringList{"Datum Dia.: 127.0 mm", "Datum Dia.: 254.0 mm",
                            "Outside Dia.: 132.08 mm", "Outside Dia.: -", "V-Belts"},
       {"# of Teeth", "Tooth Pitch", "Pitch Dia.", "Flange Dia."}},
      {"friction imperial",
       frictionData(),
       imperialSettings(),
       common +
           QStringList{"Datum Dia.: 5.0 Inch", "Datum Dia.: 10.0 Inch", "Outside Dia.: 5.20 Inch"},
       {"# of Teeth", "Tooth Pitch", "Flange Dia."}},
  };
  for (const Case& c : cases) {
    const QString text = onePage(repo().layoutPdf(drawingPng(), c.data, c.settings));
    expectContainsAll(text, c.wanted, c.absent, c.name);
  }
}

TEST(DriveLayoutReportTest, MissingValuesShowTheirMarkers) {
  ReportData d = synchronousData();
  d.noiseLevel = -1;
  d.sprocketPartNumbers = {"  ", ""};
  d.bushingPartNumbers = {"", " "};
  d.sapNumbers = {"", " ", ""};
  d.beltPartNumber = " ";
  d.pulleyWeights = {std::numeric_limits<double>::quiet_NaN(), 1};
  d.pulleyWidths = {std::numeric_limits<double>::quiet_NaN(), 1};
  const QString text = squeezed(onePage(repo().layoutPdf(drawingPng(), d, metricSettings())));
  EXPECT_TRUE(text.contains("Noise Level: N/A dB(A)"));
  EXPECT_EQ(text.count("Sprocket P/N: N/A"), 2);
  EXPECT_EQ(text.count("Bushing P/N: N/A"), 2);
  EXPECT_EQ(text.count("Order SAP #: -"), 3);
  EXPECT_TRUE(text.contains("Part Number: N/A"));
  EXPECT_TRUE(text.contains("Weight: N/A"));
  EXPECT_TRUE(text.contains("Drive Width: N/A"));
}

TEST(ReportHeaderTest, CompanyAndDesignationCombinations) {
  struct Case {
    const char* company;
    const char* designation;
    const char* middle;
  };
  const Case cases[] = {{"Acme Works", "Engineer", "Acme Works | Engineer"},
                        {" ", "Engineer", "Sun, Dec 13, 2026 Engineer Ada Moss"},
                        {"Acme Works", "", "Sun, Dec 13, 2026 Acme Works Ada Moss"},
                        {"", "", "Sun, Dec 13, 2026 Ada Moss"}};
  for (const Case& c : cases) {
    ReportSettings s = metricSettings();
    s["company"] = c.company;
    s["designation"] = c.designation;
    const QString text = squeezed(onePage(repo().tensioningPdf(synchronousData(), s)));
    EXPECT_TRUE(text.contains(c.middle)) << c.middle << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("|") && QString(c.middle).indexOf('|') < 0) << c.middle;
  }
}

TEST(ReportHeaderTest, PersonEntriesOfAnyTypeAreTrimmedTextAndMissingOnesEmpty) {
  ReportSettings s = metricSettings();
  s["company"] = 4711;
  s["firstName"] = "  Ada  ";
  s.remove("designation");
  s.remove("lastname");
  const QString text = squeezed(onePage(repo().tensioningPdf(synchronousData(), s)));
  EXPECT_TRUE(text.contains("Sun, Dec 13, 2026 4711 Ada")) << text.toStdString();
}

TEST(ReportHeaderTest, CustomerInformationIsCutAfterTwoLines) {
  ReportSettings s = metricSettings();
  QString info;
  for (int i = 1; i <= 40; ++i) info += QString("word%1 ").arg(i);
  s["customerInfo"] = info;
  const QString text = onePage(repo().layoutPdf(drawingPng(), synchronousData(), s));
  EXPECT_TRUE(text.contains("word1 "));
  EXPECT_FALSE(text.contains("word40")) << text.toStdString();
}

TEST(DriveLayoutReportTest, OverlongContentRunsOnToASecondPageWithoutHeader) {
  ReportData d = synchronousData();
  QString category;
  for (int i = 0; i < 160; ++i) category += "Category words that wrap ";
  d.categoryName = category;
  const auto pdf = repo().layoutPdf(drawingPng(), d, metricSettings());
  ASSERT_TRUE(pdf.ok());
  const QStringList pages = pdfPages(pdf.value());
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Page 1 of 2"));
  EXPECT_TRUE(pages[1].contains("Page 2 of 2"));
  EXPECT_TRUE(pages[0].contains("Sun, Dec 13, 2026"));
  EXPECT_FALSE(pages[1].contains("Sun, Dec 13, 2026"));
}

TEST(BeltTensioningReportTest, TableNotesAndToolsPerUnitSystem) {
  const QStringList common{"Belt Tensioning",
                           "Installation Parameters",
                           "New Installed",
                           "24 Hr Run In*",
                           "Installation Strand Tension",
                           "Tensioning Force (F):",
                           "Tensioning Deflection (q):",
                           "Span Length (L):",
                           "Tensioning Frequency: 88.4 Hz 72.2 Hz",
                           "Drive must be properly aligned to give intended service life.",
                           "This is not a drawing of the drive layout.",
                           "Gauge: 40100017",
                           "Tool: 40100025",
                           "Meter: 40100033",
                           "Note: Run in tension is minimum tension for optimal performance.",
                           "Please call Ardenix applications group if questions.",
                           "Line 4 conveyor",
                           "Page 1 of 1"};
  struct Case {
    const char* name;
    ReportSettings settings;
    QStringList wanted;
  };
  const Case cases[] = {
      {"metric",
       metricSettings(),
       {"Installation Strand Tension 430.0 N 100.0 N", "Tensioning Force (F): 21.5 N 17.3 N",
        "Tensioning Deflection (q): 3.17 mm 3.17 mm", "Span Length (L): 254.0 mm 254.0 mm",
        "Center Distance Reduction for installation 12.70 mm.",
        "Center Distance increase for take-up 6.35 mm."}},
      {"imperial",
       imperialSettings(),
       {"Installation Strand Tension 96.7 Lbs 22.5 Lbs", "Tensioning Force (F): 4.8 Lbs 3.9 Lbs",
        "Tensioning Deflection (q): 0.13 Inch 0.13 Inch", "Span Length (L): 10.0 Inch 10.0 Inch",
        "Center Distance Reduction for installation 0.50 Inch.",
        "Center Distance increase for take-up 0.25 Inch."}},
  };
  for (const Case& c : cases) {
    for (const ReportData& d : {synchronousData(), frictionData()}) {
      const QString text = onePage(repo().tensioningPdf(d, c.settings));
      expectContainsAll(text, common + c.wanted, {}, c.name);
    }
  }
}

TEST(BeltTensioningReportTest, ToolsRowAndNoteStandAtThePageBottom) {
  const auto pdf = repo().tensioningPdf(synchronousData(), metricSettings());
  ASSERT_TRUE(pdf.ok());
  const double note = wordTop(pdf.value(), 1, "Note:");
  const double page = wordTop(pdf.value(), 1, "Page");
  ASSERT_GT(note, 0);
  EXPECT_GT(note, 700);  // of 842 pt
  EXPECT_LT(note, page);
  EXPECT_GT(page - note, 40);  // the note's four lines above the footer
}

TEST(BeltTensioningReportTest, ValuesThatAreNotNumbersPrintZero) {
  ReportData d = synchronousData();
  d.tensionFrequency = {std::nan(""), 72.15};
  const QString text = squeezed(onePage(repo().tensioningPdf(d, metricSettings())));
  EXPECT_TRUE(text.contains("Tensioning Frequency: 0 Hz 72.2 Hz")) << text.toStdString();
}

TEST(ReportFailureTest, UnreadableDrawingOrAssetEndsWithAnErrorAndNoDocument) {
  EXPECT_FALSE(repo().layoutPdf({}, synchronousData(), metricSettings()).ok());
  const auto garbage = repo().layoutPdf("not a png", synchronousData(), metricSettings());
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.failure().message, "The drive drawing could not be captured");

  // A copy of the assets with one file missing or broken at a time.
  const QStringList assets{"assets/fonts/Roboto-Medium.ttf", "assets/images/ardenix_logo_black.png",
                           "assets/images/pellvane_frequency_image.png",
                           "assets/images/belt_life_image.png"};
  for (const QString& missing : assets) {
    for (bool broken : {false, true}) {
      QTemporaryDir dir;
      for (const char* sub : {"assets/fonts", "assets/images"}) {
        QDir().mkpath(dir.filePath(sub));
        for (const QString& name : QDir(assetsRoot() + "/" + sub).entryList(QDir::Files))
          QFile::copy(assetsRoot() + "/" + sub + "/" + name,
                      dir.filePath(QString(sub) + "/" + name));
      }
      QFile::remove(dir.filePath(missing));
      if (broken) {
        QFile file(dir.filePath(missing));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("broken");
      }
      const auto r = repo(dir.path());
      const Result<QByteArray> results[] = {
          r.layoutPdf(drawingPng(), synchronousData(), metricSettings()),
          r.tensioningPdf(synchronousData(), metricSettings()),
          r.resultTablePdf(metricSettings(), {solutionRow(1, 100)})};
      bool anyFailed = false;
      for (const auto& result : results) {
        if (result.ok()) continue;
        anyFailed = true;
        EXPECT_NE(result.failure().message.find(missing.toStdString()), std::string::npos)
            << result.failure().message;
      }
      EXPECT_TRUE(anyFailed) << missing.toStdString();
      // The fonts are read by every report, so each of them fails.
      if (missing.contains("fonts") && !broken) {
        for (const auto& result : results) EXPECT_FALSE(result.ok());
      }
    }
  }
}

TEST(ResultTableReportTest, CostIndexAndLowestCost) {
  struct Case {
    std::vector<double> costs;
    QStringList indexes;
  };
  const Case cases[] = {{{250, 300, 500}, {"1.00", "1.20", "2.00"}},
                        {{-1, 250, 300}, {"N/S", "N/S", "N/S"}},
                        {{0, 250}, {"N/S", "N/S"}},
                        {{300, 250}, {"1.20", "1.00"}},
                        {{3, 1}, {"3.00", "1.00"}}};
  for (const Case& c : cases) {
    std::vector<ReportSolutionRow> rows;
    for (double cost : c.costs) rows.push_back(solutionRow(int(rows.size()), cost));
    const double lowest = ResultTablePage::lowestCost(rows);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(ResultTablePage::costIndex(rows[i].driveCost, lowest), c.indexes[int(i)]);
  }
  EXPECT_EQ(ResultTablePage::lowestCost({}), -1);
}

TEST(ResultTableReportTest, SpecialBushingIsCaseSensitiveAnywhereInTheText) {
  const std::pair<const char*, bool> cases[] = {{"MPB/2012", true},   {"1610/SLB", true},
                                                {"xMPBx", true},      {"mpb/slb", false},
                                                {"1610/2012", false}, {"", false}};
  for (const auto& [bushing, special] : cases) {
    ReportSolutionRow row = solutionRow(1, 1);
    row.bushing = bushing;
    EXPECT_EQ(ResultTablePage::containsSpecificBushing(row), special) << bushing;
  }
}

TEST(ResultTableReportTest, CellsPerUnitSystem) {
  ReportSolutionRow friction = solutionRow(1, 250);
  friction.isFriction = true;
  friction.driveRDiameter = 127;
  friction.driveNDiameter = 254;
  ReportSolutionRow sync = solutionRow(2, 500);
  sync.noiseLevel = -1;
  EXPECT_EQ(ResultTablePage::cells(friction, LengthUnit::inch, 250),
            (QStringList{"Type1", "BP-001", "5.00", "10.00", "1610/2012", "1001.0", "20.00",
                         "875.0", "1.8", "72.0", "2400.5", "2.00", "30.00", "1.00"}));
  EXPECT_EQ(ResultTablePage::cells(sync, LengthUnit::inch, 250),
            (QStringList{"Type2", "BP-002", "32.0", "64.0", "1610/2012", "1002.0", "20.00", "875.0",
                         "1.8", "N/A", "2400.5", "2.00", "30.00", "2.00"}));
  EXPECT_EQ(ResultTablePage::cells(friction, LengthUnit::millimetre, 250),
            (QStringList{"Type1", "BP-001", "127.0", "254.0", "1610/2012", "1001.0", "508.0",
                         "875.0", "1.8", "72.0", "2400.5", "50.8", "762.0", "1.00"}));
}

TEST(ResultTableReportTest, PaginationWithZeroOneAndAHundredRows) {
  for (const auto& settings : {metricSettings(), imperialSettings()}) {
    const QString unit = settings.value("dimension").toString();
    for (int count : {0, 1, 100}) {
      std::vector<ReportSolutionRow> rows;
      for (int i = 0; i < count; ++i) rows.push_back(solutionRow(i, 100 + i));
      const auto pdf = repo().resultTablePdf(settings, rows);
      ASSERT_TRUE(pdf.ok());
      const QStringList pages = pdfPages(pdf.value());
      const int n = int(pages.size());
      if (count <= 1) {
        EXPECT_EQ(n, 1) << count;
      }
      if (count == 100) {
        EXPECT_GT(n, 2);
      }
      for (int p = 0; p < n; ++p) {
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains(QString("Page %1 of %2").arg(p + 1).arg(n))) << p;
        EXPECT_TRUE(page.contains("Belt Type")) << p;
        EXPECT_TRUE(page.contains("[" + unit + "]")) << p;
        const bool first = p == 0;
        EXPECT_EQ(page.contains("Sun, Dec 13, 2026"), first) << p;
        EXPECT_EQ(page.contains("Result Table"), first) << p;
        EXPECT_EQ(page.contains("MPB sprockets"), first) << p;
        EXPECT_EQ(page.contains("Belt life reduction expected"), first) << p;
      }
      // Every row whole on exactly one page, in order.
      int lastPage = 0;
      for (int i = 0; i < count; ++i) {
        const QString type = QString("Type%1 ").arg(i);
        const QString part = QString("BP-%1").arg(i, 3, 10, QChar('0'));
        int found = -1;
        for (int p = 0; p < n; ++p) {
          const QString flat = squeezed(pages[p]);
          if (flat.contains(type + part)) {
            EXPECT_EQ(found, -1) << "row " << i << " printed twice";
            found = p;
          }
        }
        EXPECT_GE(found, lastPage) << "row " << i;
        lastPage = found;
      }
    }
  }
}

TEST(ResultTableReportTest, CostIndexesInTheDocument) {
  const auto pdf = repo().resultTablePdf(
      metricSettings(), {solutionRow(0, -1), solutionRow(1, 250), solutionRow(2, 300)});
  ASSERT_TRUE(pdf.ok());
  const QString text = squeezed(pdfPages(pdf.value()).join("\n"));
  EXPECT_EQ(text.count("N/S"), 3);
}

// The pages as pictures, against committed references at a low resolution.
TEST(ReportPicturesTest, PagesLookAsCommitted) {
  ReportSolutionRow special = solutionRow(1, 260);
  special.bushing = "MPB/2012";
  ReportSolutionRow reduced = solutionRow(2, 300);
  reduced.isReducedLife = true;
  ReportSolutionRow both = solutionRow(3, 320);
  both.bushing = "1610/SLB";
  both.isReducedLife = true;
  std::vector<ReportSolutionRow> rows{solutionRow(0, 250), special, reduced, both};
  for (int i = 4; i < 60; ++i) rows.push_back(solutionRow(i, 330 + i));
  struct Case {
    const char* name;
    Result<QByteArray> pdf;
    int page;
  };
  const Case cases[] = {
      {"layout_synchronous_metric",
       repo().layoutPdf(drawingPng(), synchronousData(), metricSettings()), 1},
      {"layout_friction_imperial",
       repo().layoutPdf(drawingPng(), frictionData(), imperialSettings()), 1},
      {"tensioning_metric", repo().tensioningPdf(synchronousData(), metricSettings()), 1},
      {"result_table_page1", repo().resultTablePdf(metricSettings(), rows), 1},
      {"result_table_page2", repo().resultTablePdf(imperialSettings(), rows), 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.pdf.ok()) << c.name;
    if (const QString dump = qEnvironmentVariable("QV_REPORT_DUMP_DIR"); !dump.isEmpty()) {
      QFile file(dump + "/" + c.name + ".pdf");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.pdf.value());
    }
    expectMatchesReference(pdfPicture(c.pdf.value(), c.page, 40), c.name);
  }
}

TEST(ResultTableReportTest, RowColoursAndBackgrounds) {
  ReportSolutionRow plain = solutionRow(0, 250);
  ReportSolutionRow flagged = solutionRow(1, 260);
  flagged.bushing = "MPB/2012";
  flagged.isReducedLife = true;
  for (const auto& [row, greyBlue, red] :
       {std::tuple{plain, false, false}, std::tuple{flagged, true, true}}) {
    const auto pdf = repo().resultTablePdf(metricSettings(), {row});
    ASSERT_TRUE(pdf.ok());
    const QImage image = pdfPicture(pdf.value(), 1, 72);
    bool sawGreyBlue = false, sawRed = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == QColor(0xE9, 0xEF, 0xF0)) sawGreyBlue = true;
        if (c.red() > 200 && c.green() < 110 && c.blue() < 100) sawRed = true;
      }
    }
    EXPECT_EQ(sawGreyBlue, greyBlue);
    EXPECT_EQ(sawRed, red);
  }
}

TEST(ReportDocumentTest, NoDocumentInformationIsSet) {
  const auto pdf = repo().tensioningPdf(synchronousData(), metricSettings());
  ASSERT_TRUE(pdf.ok());
  // The writer's information dictionary stays empty: no title, author or creator.
  EXPECT_TRUE(pdf.value().contains("/Title ()"));
  EXPECT_TRUE(pdf.value().contains("/Creator ()"));
  EXPECT_FALSE(pdf.value().contains("/Author"));
  EXPECT_FALSE(pdf.value().contains("/Subject"));
}

TEST(ReportDocumentTest, EachReportRecordsItsUsageEventAndTheAsyncCallsGiveTheSameDocuments) {
  std::vector<std::string> events;
  PainterPdfRepo r(
      assetsRoot(), [] { return kToday; },
      [&events](const std::string& e) { events.push_back(e); });
  std::vector<Result<QByteArray>> results;
  const auto keep = [&results](Result<QByteArray> pdf) { results.push_back(std::move(pdf)); };
  r.generateLayoutPDF(drawingPng(), synchronousData(), metricSettings()).then(keep);
  r.generateTensioningPDF(synchronousData(), metricSettings()).then(keep);
  r.generateResultTablePDF(metricSettings(), {solutionRow(0, 1)}).then(keep);
  r.generateLayoutPDF({}, synchronousData(), metricSettings()).then(keep);
  QCoreApplication::processEvents();
  ASSERT_EQ(results.size(), 4u);
  EXPECT_TRUE(pdfPages(results[0].value()).join("").contains("Drive Layout"));
  EXPECT_TRUE(pdfPages(results[1].value()).join("").contains("Belt Tensioning"));
  EXPECT_TRUE(pdfPages(results[2].value()).join("").contains("Result Table"));
  EXPECT_FALSE(results[3].ok());
  EXPECT_EQ(events,
            (std::vector<std::string>{"download_drive_details_pdf", "download_belt_tensioning_pdf",
                                      "download_result_table_pdf", "download_drive_details_pdf"}));
}

// Long part numbers in every naming form the sample catalogues' product lines use, at their
// longest stock lengths, widest belts and two-digit belt counts, and the numbers first seen
// broken.
const QStringList kLongPartNumbers{"6600-20M-340", "6860 14M 125", "1800 XXH 500", "14XVP 6860 90",
                                   "C14M 6860 90", "14M-6860",     "12 - 8VT5600", "12/8VF5600",
                                   "12 XPC 12500", "5988 M 20",    "2400-8M-30",   "1200-8M-20",
                                   "1200-8M-30"};

TEST(ResultTableReportTest, LongPartNumbersStayWholeOnOneLine) {
  std::vector<ReportSolutionRow> rows;
  for (const QString& part : kLongPartNumbers) {
    ReportSolutionRow row = solutionRow(int(rows.size()), 100 + double(rows.size()));
    row.beltPartNumber = part;
    row.bushing = "MPB/2012";
    rows.push_back(row);
  }
  for (const auto& settings : {metricSettings(), imperialSettings()}) {
    const auto pdf = repo().resultTablePdf(settings, rows);
    ASSERT_TRUE(pdf.ok());
    const QStringList lines = pdfPages(pdf.value()).join("\n").split("\n");
    for (const QString& part : kLongPartNumbers) {
      bool whole = false;
      for (const QString& line : lines) whole = whole || squeezed(line).contains(part);
      EXPECT_TRUE(whole) << part.toStdString() << " in "
                         << settings.value("dimension").toString().toStdString();
    }
    if (const QString dump = qEnvironmentVariable("QV_REPORT_DUMP_DIR"); !dump.isEmpty()) {
      QFile file(dump + "/result_table_part_numbers.pdf");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(pdf.value());
    }
  }
}

// The places a token text may break: after a blank, a hyphen or a slash, never inside the
// pieces between them, at every width from far too narrow to wide enough.
TEST(ReportLayoutTest, TokenTextBreaksOnlyBetweenItsPieces) {
  QImage device(10, 10, QImage::Format_RGB32);
  device.setDotsPerMeterX(2835);  // 72 dpi: one unit is one point, as on the page
  device.setDotsPerMeterY(2835);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(8);
  const QStringList texts = kLongPartNumbers + QStringList{"1610/2012", "Talvyn 8M Belt", "12345"};
  for (const QString& text : texts) {
    const qreal natural = QFontMetricsF(font, &device).horizontalAdvance(text);
    for (qreal width = 1; width <= natural + 2; width += 0.5) {
      const QStringList lines = report::tokenLines(text, font, &device, width);
      ASSERT_FALSE(lines.isEmpty());
      int at = 0;
      for (int i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(text.mid(at).startsWith(lines[i]))
            << text.toStdString() << " line " << lines[i].toStdString() << " at " << width;
        at += int(lines[i].size());
        if (i + 1 == lines.size()) break;
        // The line ends after a hyphen or slash, or before the blank that was dropped.
        const QChar last = text[at - 1];
        const bool blank = text[at] == QLatin1Char(' ');
        EXPECT_TRUE(blank || last == QLatin1Char('-') || last == QLatin1Char('/'))
            << text.toStdString() << " broken inside at " << width << ": "
            << lines.join("|").toStdString();
        while (at < text.size() && text[at] == QLatin1Char(' ')) ++at;
      }
      EXPECT_EQ(at, text.size()) << text.toStdString();
      if (width >= natural) {
        EXPECT_EQ(lines.size(), 1) << text.toStdString() << " " << width;
      }
    }
  }
}

TEST(ReportLayoutTest, ColumnsKeepTheirMinimumsAndShareTheRest) {
  struct Case {
    std::vector<qreal> shares;
    std::vector<qreal> minimums;
    qreal width;
    std::vector<qreal> widths;
  };
  const Case cases[] = {
      {{1, 1, 2}, {}, 100, {25, 25, 50}},
      {{1, 1, 2}, {40, 0, 0}, 100, {40, 20, 40}},
      {{1, 1, 2}, {40, 0, 70}, 100, {}},  // the minimums alone are too wide
      {{1, 3}, {0, 10}, 100, {25, 75}},   // a minimum below the share changes nothing
      {{1, 1, 1, 1}, {30, 30, 0, 0}, 100, {30, 30, 20, 20}},
  };
  for (const Case& c : cases) {
    const auto widths = report::fitWidths(c.shares, c.minimums, c.width);
    ASSERT_EQ(widths.size(), c.widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-9);
  }
}

// The drawing shows the solution of the report, whatever picture the design screen captured.
TEST(DriveLayoutReportTest, TheDrawingIsTheReportedSolution) {
  ReportData frictionDriveRAdjustable = frictionData();
  frictionDriveRAdjustable.isDriveNAdjustable = false;
  struct Case {
    const char* name;
    ReportData data;
    ReportSettings settings;
    double driveR, driveN, centre;
    LengthUnit unit;
    bool driveNAdjustable;
  };
  const Case cases[] = {
      {"synchronous metric", synchronousData(), metricSettings(), 81.487, 162.975, 508,
       LengthUnit::millimetre, true},
      {"friction imperial", frictionDriveRAdjustable, imperialSettings(), 127, 254, 20,
       LengthUnit::inch, false},
  };
  for (const Case& c : cases) {
    const DrivePainterInput in = DriveDetailsPage::drawingInput(c.data, c.settings);
    EXPECT_EQ(in.geometry.driveRDiameter, c.driveR) << c.name;
    EXPECT_EQ(in.geometry.driveNDiameter, c.driveN) << c.name;
    EXPECT_EQ(in.geometry.centerDistance, c.centre) << c.name;
    EXPECT_EQ(in.geometry.centerDistanceUnit, c.unit) << c.name;
    EXPECT_EQ(in.geometry.isDriveNAdjustable, c.driveNAdjustable) << c.name;
    EXPECT_FALSE(in.geometry.hasCollision) << c.name;
    EXPECT_EQ(in.driveRSpeed, 1750) << c.name;
    EXPECT_EQ(in.driveNSpeed, 875) << c.name;
  }
}

TEST(DriveLayoutReportTest, DrawingLabelsAreReadableAndTheNotesStandBesideTheDrawing) {
  ReportData d = synchronousData();
  d.notes =
      "Warning one about the drive.\nWarning two about the belt.\nNote three.\n"
      "Note four on alignment.\nNote five on tension.\nNote six on guards.\n"
      "Note seven: keep the guards closed while the drive runs and check the belt tension "
      "after the first day of running.";
  const auto pdf = repo().layoutPdf(drawingPng(), d, metricSettings());
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdfPages(pdf.value()).size(), 1);
  const auto words = wordBoxes(pdf.value(), 1);
  // The drawing's own labels: the speeds, their captions and the centre distance caption.
  QRectF drawing;
  int labels = 0;
  for (const auto& w : words) {
    if (w.text == "1750" || w.text == "875" || w.text == "RPM" || w.text == "Distance") {
      ++labels;
      drawing = drawing.isNull() ? w.box : drawing.united(w.box);
      EXPECT_GE(w.box.height(), 7.5) << w.text.toStdString() << " is too small to read";
    }
  }
  EXPECT_EQ(labels, 5);  // two speeds, two "RPM" and the centre distance caption
  // Every note line is printed, and none of them reaches into the drawing.
  int noteWords = 0;
  for (const auto& w : words) {
    if (!(w.text == "Warning" || w.text == "Note")) continue;
    ++noteWords;
    EXPECT_LT(w.box.right(), drawing.left()) << w.text.toStdString();
  }
  EXPECT_EQ(noteWords, 7);
  if (const QString dump = qEnvironmentVariable("QV_REPORT_DUMP_DIR"); !dump.isEmpty()) {
    QFile file(dump + "/layout_seven_notes.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.value());
  }
}

}  // namespace
}  // namespace quorvel
