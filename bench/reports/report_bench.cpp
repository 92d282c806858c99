// The three PDF reports of one solution, and the result table with 150 rows.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <vector>

#include "quorvel/pdf/widgets/painter_pdf_repo.h"

namespace {

using quorvel::ReportData;
using quorvel::ReportSettings;
using quorvel::ReportSolutionRow;

const QString kRoot = QStringLiteral(QV_BENCH_ASSETS_ROOT);

ReportData solution() {
  ReportData d;
  d.categoryName = "Synchronous Belts";
  d.powerLoad = 10;
  d.operatingHubLoad = 430;
  d.installationHubLoad = 100;
  d.requiredServiceFactor = 1.5;
  d.actualServiceFactor = 2.25;
  d.centerDistance = 508;
  d.noiseLevel = 71.6;
  d.beltMass = "0.123";
  d.pulleySpeeds = {1750, 875};
  d.installationTension = {430, 100};
  d.pulleySizes = {32, 64};
  d.tensionForce = {21.5, 17.25};
  d.flangeDiameters = {-1, 212.3};
  d.tensionDeflection = 3.175;
  d.pulleyWidths = {38.1, 40.5};
  d.spanLength = 254;
  d.tensionFrequency = {88.4, 72.2};
  d.toothPitch = 8;
  d.pitchDiameters = {81.487, 162.975};
  d.sprocketPartNumbers = {"P32-8M-30", "P64-8M-30"};
  d.beltPartNumber = "1200-8M-30";
  d.bushingPartNumbers = {"1610-24", "2012-32"};
  d.shaftSizes = {"24 mm", "N/S"};
  d.pulleyWeights = {2, 4.5};
  d.centerDistanceAllowances = {6.35, 12.7};
  d.sapNumbers = {"70001234", "70005678", "70009999"};
  d.notes = "Check the pulley alignment.";
  return d;
}

ReportSettings settings() {
  return {{"company", "Acme Works"},
          {"designation", "Engineer"},
          {"firstName", "Ada"},
          {"lastname", "Moss"},
          {"customerInfo", "Line 4"},
          {"dimension", "mm"},
          {"power", "kW"},
          {"force", "N"}};
}

std::vector<ReportSolutionRow> rows(int count) {
  std::vector<ReportSolutionRow> out;
  for (int i = 0; i < count; ++i) {
    ReportSolutionRow r;
    r.beltTypeName = QString("Type%1").arg(i);
    r.beltPartNumber = QString("BP-%1").arg(i);
    r.driveRDiameter = 32;
    r.driveNDiameter = 64;
    r.bushing = i % 7 == 0 ? "MPB/2012" : "1610/2012";
    r.centerDistance = 508 + i;
    r.driveNSpeed = 875;
    r.noiseLevel = 72;
    r.driveCost = 100 + i;
    r.isReducedLife = i % 11 == 0;
    out.push_back(r);
  }
  return out;
}

QByteArray drawing() {
  QFile file(kRoot + "/assets/images/drive_specs_image.png");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_ThreeReportsOfOneSolution(benchmark::State& state) {
  const quorvel::PainterPdfRepo repo(kRoot);
  const ReportData data = solution();
  const ReportSettings s = settings();
  const QByteArray png = drawing();
  const std::vector<ReportSolutionRow> table = rows(1);
  for (auto _ : state) {
    auto layout = repo.layoutPdf(png, data, s);
    auto tensioning = repo.tensioningPdf(data, s);
    auto result = repo.resultTablePdf(s, table);
    if (!layout.ok() || !tensioning.ok() || !result.ok()) state.SkipWithError("report failed");
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_ThreeReportsOfOneSolution)->Unit(benchmark::kMillisecond);

void BM_ResultTable150Rows(benchmark::State& state) {
  const quorvel::PainterPdfRepo repo(kRoot);
  const ReportSettings s = settings();
  const std::vector<ReportSolutionRow> table = rows(150);
  for (auto _ : state) {
    auto result = repo.resultTablePdf(s, table);
    if (!result.ok()) state.SkipWithError("report failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ResultTable150Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
