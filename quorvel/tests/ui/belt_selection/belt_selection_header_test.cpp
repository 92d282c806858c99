#include "quorvel/shared/widgets/belt_selection_header.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "quorvel/shared/widgets/dashed_line_painter.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"

namespace quorvel {
namespace {

TEST(DashedLinePainter, DashesOfTwoEveryFourFromTheLeftEdge) {
  struct Case {
    double width;
    std::size_t count;
    double lastStart;
  };
  for (const Case& c : {Case{56, 14, 52}, Case{57, 15, 56}, Case{1, 1, 0}}) {
    const auto dashes = DashedLinePainter::dashes(QSizeF(c.width, 10));
    ASSERT_EQ(dashes.size(), c.count) << c.width;
    EXPECT_DOUBLE_EQ(dashes.front().x1(), 0);
    EXPECT_DOUBLE_EQ(dashes.back().x1(), c.lastStart);
    EXPECT_DOUBLE_EQ(dashes.back().x2(), c.lastStart + 2);
    for (const auto& d : dashes) EXPECT_DOUBLE_EQ(d.y1(), 0);  // along the top edge
  }
  EXPECT_TRUE(DashedLinePainter::dashes(QSizeF(0, 5)).empty());
  EXPECT_TRUE(DashedLinePainter::dashes(QSizeF(-3, 5)).empty());
}

TEST(BeltSelectionHeader, StepsUpToTheCurrentOneAreMarkedAlike) {
  struct Case {
    int current;
    bool reached[3];
  };
  for (const Case& c : {Case{1, {true, false, false}}, Case{3, {true, true, true}},
                        Case{0, {false, false, false}}, Case{4, {true, true, true}}}) {
    BeltSelectionHeader header("New Drive Design", c.current);
    for (int step = 1; step <= 3; ++step) {
      EXPECT_EQ(BeltSelectionProgressIndicator::isReached(step, c.current), c.reached[step - 1]);
      auto* badge = header.findChild<QLabel*>(QStringLiteral("belt_type_progress_%1").arg(step));
      ASSERT_NE(badge, nullptr);
      EXPECT_EQ(badge->text(), QString::number(step));
    }
  }
  BeltSelectionHeader header("Select Belt", 3);
  EXPECT_EQ(header.findChild<QLabel*>("belt_selection_title")->text(), "Select Belt");
  EXPECT_EQ(header.findChild<QLabel*>("belt_type_select_belt")->text(), "Select Belt");
  EXPECT_EQ(header.findChild<QLabel*>("belt_type_enterDriveSpecs")->text(), "Enter drive specs");
  EXPECT_EQ(header.findChild<QLabel*>("belt_type_getOptimizedResults")->text(),
            "Get optimized results");
}

TEST(EmptyBeltResultWidget, SecondLineOnlyWhenNotHidden) {
  EmptyBeltResultWidget withLine(false);
  EXPECT_EQ(withLine.objectName(), "belt_type_no_belt");
  EXPECT_EQ(withLine.findChild<QLabel*>("no_result_title")->text(), "No result found");
  ASSERT_NE(withLine.findChild<QLabel*>("no_result_message"), nullptr);
  EXPECT_EQ(withLine.findChild<QLabel*>("no_result_message")->text(),
            QString::fromUtf8("We couldn\u2019t find any search results."));
  EmptyBeltResultWidget hidden(true);
  EXPECT_EQ(hidden.findChild<QLabel*>("no_result_message"), nullptr);
}

}  // namespace
}  // namespace quorvel
