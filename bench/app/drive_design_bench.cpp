// One design edit end to end through the state holder (a centre-distance change, engine and
// listeners included) and the drive drawing's paints: each must stay well under a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/provider/belt_library.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "quorvel/shared/widgets/drive_painter.h"
#include "support/test_assets.h"

namespace {

using namespace quorvel;

std::shared_ptr<BeltLibrary> beltData() {
  static std::shared_ptr<BeltLibrary> data = [] {
    quorvane::test_support::loadSampleCatalogues();
    return std::make_shared<BeltLibrary>(
        std::shared_ptr<quorvane::QuorvaneBeltData>(quorvane::QuorvaneBeltData::create()));
  }();
  return data;
}

void BM_CentreDistanceEdit(benchmark::State& state) {
  QuorvaneBeltDataSdkProvider provider(beltData());
  DriveDesignCubit cubit(provider);
  int notified = 0;
  cubit.listen(nullptr, [&](const DriveDesignState&) { ++notified; });
  cubit.setDriveDesign(DriveDesignType::newDriveDesign, {BeltDriveType::fromName("stNaTalvyn8M")},
                       true, "Millimetre", "Horsepower");
  cubit.initialize("Millimetre", "Horsepower");
  double cd = 800;
  for (auto _ : state) {
    cd = cd >= 1200 ? 800 : cd + 1;
    cubit.updateCenterDistance(cd);
    benchmark::DoNotOptimize(cubit.state().driveFigures);
  }
  benchmark::DoNotOptimize(notified);
}
BENCHMARK(BM_CentreDistanceEdit)->Unit(benchmark::kMicrosecond);

DrivePainterInput paintInput(double centerDistance) {
  DrivePainterInput input;
  input.driveRSpeed = 1750;
  input.driveNSpeed = 875;
  input.geometry = DriveDrawingInput{.driveRDiameter = 160,
                                     .driveNDiameter = 320,
                                     .centerDistance = centerDistance,
                                     .centerDistanceUnit = LengthUnit::millimetre,
                                     .hasCollision = false,
                                     .isDriveNAdjustable = true,
                                     .imageScaleFactor = 1};
  return input;
}

// One paint of a new frame: the centre distance differs from the previous paint's, so scale,
// positions and labels all change.
void BM_DrivePaint(benchmark::State& state) {
  QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
  double cd = 800;
  for (auto _ : state) {
    cd = cd >= 1200 ? 800 : cd + 1;
    const DrivePainterInput input = paintInput(cd);
    QPainter painter(&image);
    DrivePainter::paint(painter, QSizeF(image.size()), input);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DrivePaint)->Unit(benchmark::kMicrosecond);

// The drawing panel given a new input and painted, as after each edit.
void BM_DriveLayoutNewFrame(benchmark::State& state) {
  DriveLayout layout;
  layout.resize(960, 540);
  QImage target(960, 540, QImage::Format_ARGB32_Premultiplied);
  double cd = 800;
  for (auto _ : state) {
    cd = cd >= 1200 ? 800 : cd + 1;
    layout.setInput(paintInput(cd));
    layout.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_DriveLayoutNewFrame)->Unit(benchmark::kMicrosecond);

// The drawing panel painted again with nothing changed (exposure, a neighbour repainting).
void BM_DriveLayoutRepaint(benchmark::State& state) {
  DriveLayout layout;
  layout.resize(960, 540);
  layout.setInput(paintInput(800));
  QImage target(960, 540, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    layout.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_DriveLayoutRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
