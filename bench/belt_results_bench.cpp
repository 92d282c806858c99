// The results road: from Proceed (the calculation on the worker) to rows in the grid model for
// the reference new design over every offered belt type, and a sort plus a filter of the grid
// over 1,000 rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "quorvane_belt_data/quorvane_belt_data.h"
#include "quorvel/belt_results/model/belt_result_filter_proxy.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/provider/belt_library.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "support/test_assets.h"

namespace {

using namespace quorvel;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "qv_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)instance;
  return *QCoreApplication::instance();
}

std::vector<BeltDriveType> offeredTypes(const QuorvaneBeltDataSdkProvider& provider) {
  std::vector<BeltDriveType> types;
  for (const auto& groups : {provider.loadVBeltTypeList(), provider.loadSynchronousBeltList()}) {
    for (const auto& group : groups) {
      if (group.isDiscontinued) continue;
      types.insert(types.end(), group.beltDriveTypes.begin(), group.beltDriveTypes.end());
    }
  }
  return types;
}

void BM_ProceedToGridRows(benchmark::State& state) {
  app();
  quorvane::test_support::loadSampleCatalogues();
  auto data = std::make_shared<BeltLibrary>(
      std::shared_ptr<quorvane::QuorvaneBeltData>(quorvane::QuorvaneBeltData::create()));
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  BeltResultCubit cubit{calculator};
  provider.initBeltDrive(offeredTypes(provider), DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  NewDriveInputs request;
  request.driverShaftSize = request.drivenShaftSize = "-1";
  request.shaftUnit = "Mm";
  request.driverSpeed = 1750;
  request.drivenSpeed = 875;
  request.centreDistance = 800;
  request.drivenSpeedPlusTolerance = request.drivenSpeedMinusTolerance = 3;
  request.power = 7.5;
  request.installationTravel = request.takeUpTravel = 65;
  request.hoursPerWeek = 168;
  request.weeksPerYear = 52;
  request.energyCost = 0.06;
  request.vBeltServiceFactor = kDefaultVBeltServiceFactor;
  request.syncServiceFactor = kDefaultSyncServiceFactor;
  BeltResultTableModel model{LengthUnit::inch};
  std::size_t rows = 0;
  for (auto _ : state) {
    cubit.calculateResult(request);
    while (cubit.state().isLoading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    model.setRows(cubit.state().beltResultList);
    rows = static_cast<std::size_t>(model.rowCount());
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProceedToGridRows)->Unit(benchmark::kMillisecond);

std::shared_ptr<const std::vector<BeltResult>> thousandRows() {
  auto rows = std::make_shared<std::vector<BeltResult>>();
  for (int i = 0; i < 1000; ++i) {
    BeltResult r;
    r.id = std::to_string(i);
    r.beltType = i % 2 ? "Talvyn" : "ardix V";
    r.beltPartNumber = std::to_string((i * 7919) % 1000) + "-8M-20";
    r.centerDistance = 500 + (i * 37) % 500;
    r.driveCostIndex = i % 10 == 0 ? "N/S" : std::to_string(1 + (i * 13) % 300 / 100.0);
    r.noiseLevel = std::to_string(60 + i % 30);
    r.isDiameter = i % 2 == 0;
    rows->push_back(r);
  }
  return rows;
}

void BM_SortAndFilterThousandRows(benchmark::State& state) {
  app();
  BeltResultTableModel model{LengthUnit::inch};
  model.setRows(thousandRows());
  BeltResultFilterProxy proxy;
  proxy.setSourceModel(&model);
  const int centre = static_cast<int>(BeltResultColumn::centerDistance);
  const int cost = static_cast<int>(BeltResultColumn::driveConsts);
  for (auto _ : state) {
    proxy.cycleSort(centre);  // ascending by value
    proxy.setColumnFilter(cost, "1.");
    benchmark::DoNotOptimize(proxy.rowCount());
    proxy.clearFilters();
    proxy.cycleSort(cost);  // another column: ascending by text
  }
}
BENCHMARK(BM_SortAndFilterThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
