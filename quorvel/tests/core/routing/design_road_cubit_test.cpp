// The design road's flows without widgets: Proceed hands the drawing and opens the results, the
// results start their calculation, Back waits for a running calculation and leaves only if the
// results are still shown, and the pages that wait for a calculation are built once it ended.
#include "quorvel/routing/state/design_road_cubit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include <qcoro/qcorofuture.h>
#include <QFuture>
#include <QPromise>

#include "core/event_loop_wait.h"
#include "core/fake_platform_channels.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/routing/models/drawing_png.h"
#include "quorvel/shell/state/app_router.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// Ends each calculation only when the test says so.
class RoadGatedCalculator : public BeltResultCalculator {
 public:
  struct Call {
    std::shared_ptr<QPromise<CalculationOutcome>> promise;
    bool existing = false;
  };
  std::vector<Call> calls;

  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs) override {
    co_return co_await open(false);
  }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool, double, double) override {
    co_return co_await open(true);
  }
  void finish(std::size_t i) {
    calls.at(i).promise->addResult(CalculationOutcome{});
    calls.at(i).promise->finish();
  }

 private:
  QCoro::Task<CalculationOutcome> open(bool existing) {
    Call call{std::make_shared<QPromise<CalculationOutcome>>(), existing};
    call.promise->start();
    QFuture<CalculationOutcome> future = call.promise->future();
    calls.push_back(call);
    co_return co_await future;
  }
};

class SignedIn : public SessionGateway {
 public:
  QCoro::Task<bool> isSignedIn() override { co_return true; }
  QCoro::Task<void> clearSession() override { co_return; }
};

struct DesignRoadCubitTest : ::testing::Test {
  void SetUp() override {
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    routing.add(UpdateAuthStatus{});
    ASSERT_TRUE(waitUntil([&] { return routing.state().isUserLoggedIn && !routing.isBusy(); }));
    router.go("/dashboard");
    design.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")}, true,
                          "Millimetre", "Kilowatts");
  }

  // The design page opened from the dashboard, then Proceed: the results on top, calculating.
  void proceedToCalculatingResults(const std::optional<QString>& id = std::nullopt) {
    if (id) {
      pushRoute(router, Routes::savedDriveDesign, {{"id", *id}});
    } else {
      pushRoute(router, Routes::driveDesign);
    }
    road.openResults(QByteArray("png"), id);
    road.calculate();
    ASSERT_TRUE(results.state().isLoading);
  }
  void endCalculation() {
    calculator.finish(calculator.calls.size() - 1);
    ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
    drainEvents();
  }

  testing::FakePlatformChannels channels;
  testing::FakeSecureStorage storage{channels};
  SecureStorageProvider secure{channels};
  RouterLoadingNotifier loading{true};
  RoutingBloc routing{std::make_unique<SignedIn>(), loading};
  AppRouter router{routing, secure, "/dashboard"};
  QuorvaneBeltDataSdkProvider provider{testing::sampleBeltData()};
  DriveDesignCubit design{provider};
  RoadGatedCalculator calculator;
  BeltResultCubit results{calculator};
  DesignRoadCubit road{results, design, router};
};

TEST_F(DesignRoadCubitTest, ProceedHandsTheDrawingAndOpensTheResultsWhichStartTheirCalculation) {
  results.updateCustomerInformation("Acme");
  std::vector<BeltResultState> seen;
  results.listen(nullptr, [&](const BeltResultState& s) { seen.push_back(s); });
  pushRoute(router, Routes::driveDesign);
  road.openResults(QByteArray("drawing"), std::nullopt);
  EXPECT_EQ(router.currentLocation(), locationOf(Routes::beltResult));
  EXPECT_EQ(results.state().driveLayoutImage, QByteArray("drawing"));
  EXPECT_TRUE(calculator.calls.empty()) << "the results page starts the calculation";

  seen.clear();
  road.calculate();
  // The customer information is emptied before the calculation starts.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].customerInformation, "");
  EXPECT_FALSE(seen[0].isLoading);
  EXPECT_TRUE(seen[1].isLoading);
  ASSERT_EQ(calculator.calls.size(), 1u);
  EXPECT_FALSE(calculator.calls[0].existing);
  endCalculation();

  // A saved project's results carry its id.
  pushRoute(router, Routes::savedDriveDesign, {{"id", "42"}});
  road.openResults(QByteArray("again"), QString("42"));
  EXPECT_EQ(router.currentLocation(), locationOf(Routes::savedBeltResults, {{"id", "42"}}));
  EXPECT_EQ(results.state().driveLayoutImage, QByteArray("again"));
}

TEST_F(DesignRoadCubitTest, BackDuringACalculationLeavesOnceItEndsIfTheResultsAreStillShown) {
  struct Case {
    const char* name;
    std::function<void(DesignRoadCubitTest&)> meanwhile;
    Routes endsOn;
  };
  const Case cases[] = {
      {"results still shown", [](DesignRoadCubitTest&) {}, Routes::driveDesign},
      {"another page shown meanwhile",
       [](DesignRoadCubitTest& t) { goToRoute(t.router, Routes::driveHistory); },
       Routes::driveHistory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router.go("/dashboard");
    proceedToCalculatingResults();
    const int depth = router.depth();
    road.leaveResults(std::nullopt);
    road.leaveResults(std::nullopt);  // a second Back adds nothing
    EXPECT_EQ(router.currentLocation(), locationOf(Routes::beltResult));
    EXPECT_EQ(road.state().leaveAfterCalculationFrom, locationOf(Routes::beltResult));
    c.meanwhile(*this);
    const int depthMeanwhile = router.depth();

    endCalculation();
    EXPECT_EQ(router.current().route, c.endsOn);
    if (c.endsOn == Routes::driveDesign) {
      EXPECT_EQ(router.depth(), depth - 1) << "one page left, once";
    } else {
      EXPECT_EQ(router.depth(), depthMeanwhile);
    }
    EXPECT_FALSE(road.state().leaveAfterCalculationFrom.has_value());
  }
}

TEST_F(DesignRoadCubitTest, BackWithoutACalculationLeavesAtOnce) {
  struct Case {
    const char* name;
    bool pageBelow;
    std::optional<QString> id;
    QString endsAt;
  };
  const Case cases[] = {
      {"the design below", true, std::nullopt, locationOf(Routes::driveDesign)},
      {"opened directly", false, std::nullopt, locationOf(Routes::driveDesign)},
      {"a saved project opened directly", false, QString("7"),
       locationOf(Routes::savedDriveDesign, {{"id", "7"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router.go("/dashboard");
    if (c.pageBelow) pushRoute(router, Routes::driveDesign);
    if (c.id) {
      router.go(locationOf(Routes::savedBeltResults, {{"id", *c.id}}));
    } else if (c.pageBelow) {
      pushRoute(router, Routes::beltResult);
    } else {
      router.go(locationOf(Routes::beltResult));
    }
    ASSERT_FALSE(road.isCalculating());
    road.leaveResults(c.id);
    EXPECT_EQ(router.currentLocation(), c.endsAt);
    EXPECT_FALSE(road.state().leaveAfterCalculationFrom.has_value());
  }
}

TEST_F(DesignRoadCubitTest, AWaitingPageIsBuiltOnceTheCalculationEndedWhileItLives) {
  int built = 0;
  QObject context;
  road.whenCalculationEnds(&context, [&] { ++built; });
  EXPECT_EQ(built, 1) << "no calculation: at once";

  proceedToCalculatingResults();
  road.whenCalculationEnds(&context, [&] { ++built; });
  int gone = 0;
  {
    QObject shortLived;
    road.whenCalculationEnds(&shortLived, [&] { ++gone; });
  }
  EXPECT_EQ(built, 1);
  endCalculation();
  EXPECT_EQ(built, 2);
  EXPECT_EQ(gone, 0) << "the page went before the calculation ended";
  // A later calculation builds nothing more.
  road.calculate();
  endCalculation();
  EXPECT_EQ(built, 2);
}

TEST(DrawingPng, TheDrawingIsKeptAsPngBytes) {
  QImage drawing(40, 24, QImage::Format_ARGB32);
  drawing.fill(Qt::white);
  QPainter painter(&drawing);
  painter.fillRect(QRect(5, 5, 10, 10), Qt::red);
  painter.end();
  const QByteArray png = drawingPng(drawing);
  ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), drawing);
  EXPECT_TRUE(drawingPng(QImage()).isEmpty());
}

}  // namespace
}  // namespace quorvel
