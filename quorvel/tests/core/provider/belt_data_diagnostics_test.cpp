#include "quorvel/provider/belt_data_diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvel/provider/belt_data_facade.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

#include "core/event_loop_wait.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

struct Line {
  QString category;
  QString text;
};

std::mutex linesMutex;
std::vector<Line> lines;

void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
  const std::lock_guard lock(linesMutex);
  lines.push_back({QString::fromUtf8(context.category), message});
}

std::vector<std::string> beltDataLines() {
  const std::lock_guard lock(linesMutex);
  std::vector<std::string> texts;
  for (const Line& line : lines) {
    if (line.category == QStringLiteral("quorvel.belt_data")) {
      texts.push_back(line.text.toStdString());
    }
  }
  return texts;
}

// What the process writes to stderr while `work` runs.
template <typename Work>
std::string stderrDuring(Work&& work) {
  QTemporaryFile file;
  if (!file.open()) return "cannot capture stderr";
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(file.handle(), STDERR_FILENO);
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  file.seek(0);
  return file.readAll().toStdString();
}

class BeltDataDiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = qInstallMessageHandler(collect);
    const std::lock_guard lock(linesMutex);
    lines.clear();
  }
  void TearDown() override {
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    quorvane::diagnostics::setSink({});
  }
  QtMessageHandler previous = nullptr;
};

// Once the application has created its facade, the library's lines ("Total Rows: ...") go to
// the category "quorvel.belt_data" as debug lines: by default nothing is shown and nothing
// reaches stderr; a logging rule shows them.
TEST_F(BeltDataDiagnosticsTest, LibraryLinesGoToAQuietCategory) {
  const std::unique_ptr<BeltDataFacade> facade = BeltDataFacade::create("");
  QuorvaneBeltDataSdkProvider provider{testing::sampleBeltData()};
  provider.initBeltDrive({testing::section("stNaTalvyn8M")}, DriveDesignType::newDriveDesign);
  provider.calculateData(1750, 875, 800);
  const NewDriveInputs inputs = testing::halfSpeedDrive();

  std::size_t rows = 0;
  const std::string printed =
      stderrDuring([&] { rows = QCoro::waitFor(provider.calculateResult(inputs)).rows.size(); });
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(beltDataLines().empty());

  QLoggingCategory::setFilterRules(QStringLiteral("quorvel.belt_data.debug=true"));
  QCoro::waitFor(provider.calculateResult(inputs));
  EXPECT_EQ(beltDataLines(), std::vector<std::string>{"Total Rows: " + std::to_string(rows)});
}

}  // namespace
}  // namespace quorvel
