// Time from starting the quorvel executable to its first rendered frame of the application (on
// the offscreen platform), as reported by the module's first-frame probe.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  // A runtime folder of its own, so that a copy the user has open does not take the starts for
  // second ones.
  QDir(home.path()).mkpath("run");
  QFile::setPermissions(home.filePath("run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QV_FIRST_FRAME_FILE", home.filePath("frame.png"));
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QV_QUORVEL_EXECUTABLE, {});
    bool seen = false;
    while (!seen && process.waitForReadyRead(60000)) {
      seen = process.readAllStandardOutput().contains("first-frame");
    }
    state.PauseTiming();
    process.kill();
    process.waitForFinished(60000);
    if (!seen) state.SkipWithError("no first frame");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
