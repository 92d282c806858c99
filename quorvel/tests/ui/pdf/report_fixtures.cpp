/*
 * Supplies sample report data and reads finished PDFs back so that tests can check them. The data
 * builders return values, and the friction data and imperial settings are changed copies of the
 * synchronous and metric ones. The readers write the PDF bytes to a temporary folder, run
 * pdftotext or pdftoppm on the file and turn the output into page texts, word positions or a
 * picture. A picture can then be compared with a stored PNG. Problems are reported as test
 * failures, mostly without stopping, so a caller may still receive an empty result.
 */
#include "ui/pdf/report_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace quorvel::test {
namespace {

// Blocks for up to 120000 ms, two minutes. A program that cannot be started also fails the wait;
// the function still goes on and returns whatever output there is, which callers then parse as
// usual.
QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// The path is good only while the caller's QTemporaryDir lives. The file is closed, and so
// flushed, when this function returns, before another program reads it.
QString writeTemp(const QTemporaryDir& dir, const QByteArray& pdf) {
  const QString path = dir.filePath("report.pdf");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  return path;
}

}  // namespace

QString assetsRoot() {
  // The macro has to be a string literal, since it is joined with "/.." at compile time. QDir
  // folds the dots away, so /x/assets becomes /x.
  return QDir(QStringLiteral(QV_TEST_ASSET_DIR "/..")).absolutePath();
}

ReportData synchronousData() {
  ReportData d;
  d.categoryName = "Synchronous Belts";
  d.isFriction = false;
  d.powerLoad = 10;
  d.operatingHubLoad = 430;
  d.installationHubLoad = 100;
  d.requiredServiceFactor = 1.5;
  d.actualServiceFactor = 2.25;
  d.centerDistance = 508;
  d.noiseLevel = 71.6;
  d.annualEnergy = 1234.5;
  d.energyCost = 0.12;
  d.beltSpeed = 2450.75;
  d.beltMass = "0.123";
  d.pulleySpeeds = {1750, 875};
  d.installationTension = {430, 100};
  d.pulleySizes = {32, 64};
  d.tensionForce = {21.5, 17.25};
  d.flangeDiameters = {-1, 212.3456};
  d.tensionDeflection = 3.175;
  d.pulleyWidths = {38.1, 40.5};
  d.spanLength = 254;
  d.tensionFrequency = {88.44, 72.15};
  d.toothPitch = 8;
  // These agree with the pitch and the sizes above: 32 * 8 / pi = 81.487 and 64 * 8 / pi =
  // 162.975. Change them together.
  d.pitchDiameters = {81.487, 162.975};
  d.sprocketPartNumbers = {"P32-8M-30", "P64-8M-30"};
  d.beltPartNumber = "1200-8M-30";
  d.bushingPartNumbers = {"1610-24", "2012-32"};
  d.powerRating = 14.2;
  d.shaftSizes = {"24 mm", "N/S"};
  d.pulleyWeights = {2, 4.5};
  d.centerDistanceAllowances = {6.35, 12.7};
  d.sapNumbers = {"70001234", "70005678", "70009999"};
  d.notes = "Check the pulley alignment.\nRe-tension after 24 hours.";
  return d;
}

// Whatever is not set here, such as part numbers and speeds, comes from synchronousData(), so an
// edit there reaches this data too. The sizes 127 and 254 keep the 1:2 ratio that the inherited
// speeds 1750 and 875 imply.
ReportData frictionData() {
  ReportData d = synchronousData();
  d.categoryName = "V-Belts";
  d.isFriction = true;
  d.pulleySizes = {127, 254};
  d.flangeDiameters = {132.08, 0};
  d.toothPitch = 0;
  d.pitchDiameters = {-1, -1};
  return d;
}

ReportSettings metricSettings() {
  return {{"company", "Acme Works"},
          {"designation", "Engineer"},
          {"firstName", "Ada"},
          {"lastname", "Moss"},
          {"customerInfo", "Line 4 conveyor"},
          {"dimension", "mm"},
          {"power", "kW"},
          {"force", "N"}};
}

ReportSettings imperialSettings() {
  ReportSettings s = metricSettings();
  // The keys must be spelled as in metricSettings(); a mistyped one would add an entry and leave
  // the metric unit in place.
  s["dimension"] = "Inch";
  s["power"] = "Hp";
  s["force"] = "Lbs";
  return s;
}

QByteArray drawingPng() {
  QFile file(assetsRoot() + "/assets/images/drive_specs_image.png");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Rows differ only in type name, part number, annual energy and cost. Index 7 gives Type7, BP-007
// and 1007; three digits are a minimum, so 1234 gives BP-1234.
ReportSolutionRow solutionRow(int index, double cost) {
  ReportSolutionRow r;
  r.beltTypeName = QString("Type%1").arg(index);
  r.beltPartNumber = QString("BP-%1").arg(index, 3, 10, QChar('0'));
  r.driveRDiameter = 32;
  r.driveNDiameter = 64;
  r.bushing = "1610/2012";
  r.annualEnergy = 1000 + index;
  r.centerDistance = 508;
  r.driveNSpeed = 875;
  r.actualServiceFactor = 1.8;
  r.noiseLevel = 72;
  r.beltSpeed = 2400.5;
  r.overallWidth = 50.8;
  r.overallLength = 762;
  r.driveCost = cost;
  return r;
}

QStringList pdfPages(const QByteArray& pdf) {
  QTemporaryDir dir;
  const QString text = QString::fromUtf8(run("pdftotext", {"-layout", writeTemp(dir, pdf), "-"}));
  QStringList pages = text.split(QChar('\f'));
  // pdftotext ends each page with a form feed, so two pages split into three pieces, the last one
  // empty. Only that last piece is dropped, so a blank page before it still counts.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

QImage pdfPicture(const QByteArray& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString path = writeTemp(dir, pdf);
  // Pages count from 1, and the same number as first and last picks a single page. With
  // -singlefile the output name gets no page number, which is why page.png can be read below.
  run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                   QString::number(page), "-singlefile", path, dir.filePath("page")});
  return QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
}

// Returns the distance in points from the top of the page to the first match, or -1 if there is
// none. The word must be a whole one as pdftotext splits them: "Belts" does not find "V-Belts",
// and a phrase with a space finds nothing.
double wordTop(const QByteArray& pdf, int page, const QString& word) {
  QTemporaryDir dir;
  const QString html =
      QString::fromUtf8(run("pdftotext", {"-bbox", "-f", QString::number(page), "-l",
                                          QString::number(page), writeTemp(dir, pdf), "-"}));
  const QRegularExpression re("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>" +
                              QRegularExpression::escape(word) + "</word>");
  const auto match = re.match(html);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

std::vector<WordBox> wordBoxes(const QByteArray& pdf, int page) {
  QTemporaryDir dir;
  const QString html =
      QString::fromUtf8(run("pdftotext", {"-bbox", "-f", QString::number(page), "-l",
                                          QString::number(page), writeTemp(dir, pdf), "-"}));
  // The captured text stays as the HTML has it, with entities not decoded.
  static const QRegularExpression re(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
      "([^<]*)</word>");
  std::vector<WordBox> words;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
    const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
    words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
  }
  return words;
}

void expectMatchesReference(const QImage& image, const QString& name) {
  const QString path = QStringLiteral(QV_TEST_REPORT_REFERENCE_DIR "/") + name + ".png";
  // Being set is enough, even to an empty value. The picture then replaces the reference and
  // nothing is compared.
  if (qEnvironmentVariableIsSet("QV_UPDATE_REPORT_REFERENCES")) {
    ASSERT_TRUE(image.save(path));
    return;
  }
  const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
  ASSERT_EQ(reference.size(), image.size()) << name.toStdString();
  double total = 0;
  long differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
      const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b));
      // d runs from 0 to 765 over three channels. A grey going from 255 to 200 gives d = 165, adds
      // 55 to the total and counts as differing; 255 to 235 gives 60, adds 20 and does not.
      total += d / 3.0;
      if (d > 96) ++differing;
    }
  }
  const double pixels = double(image.width()) * image.height();
  // The mean catches a faint change spread over the page, the share a strong one in a small area.
  // In a picture of 1000 by 1000, 7000 pixels turned from white to black pass with 1.785 and
  // 0.007, while 8000 fail on the mean with 2.04.
  EXPECT_LT(total / pixels, 2.0) << name.toStdString();
  EXPECT_LT(differing / pixels, 0.01) << name.toStdString();
}

}  // namespace quorvel::test
