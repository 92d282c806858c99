#include "quorvel/shared/widgets/state_binding.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/event_loop_wait.h"

namespace quorvel {
namespace {

class TextCubit : public Cubit<QString> {
 public:
  TextCubit() : Cubit(QStringLiteral("initial")) {}
  void set(const QString& text) { emitState(text); }
};

TEST(StateBinding, BuilderShowsTheCurrentStateAndEveryNewOneWhileTheWidgetLives) {
  TextCubit cubit;
  auto label = std::make_unique<QLabel>();
  int builds = 0;
  buildState(cubit, label.get(), [&, l = label.get()](const QString& text) {
    ++builds;
    l->setText(text);
  });
  EXPECT_EQ(label->text(), "initial");
  cubit.set("second");
  EXPECT_EQ(label->text(), "second");

  label.reset();
  cubit.set("third");  // the builder ended with its widget
  EXPECT_EQ(builds, 2);
}

TEST(StateBinding, ListenerRunsBeforeTheBuilderAndBothOnTheUiThread) {
  TextCubit cubit;
  QLabel label;
  std::vector<std::string> order;
  std::vector<QThread*> threads;
  consumeState(
      cubit, &label,
      [&](const QString& text) {
        order.push_back("listen " + text.toStdString());
        threads.push_back(QThread::currentThread());
      },
      [&](const QString& text) {
        order.push_back("build " + text.toStdString());
        threads.push_back(QThread::currentThread());
      });
  std::thread worker([&] { cubit.set("from worker"); });
  worker.join();
  ASSERT_TRUE(testing::waitUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order,
            (std::vector<std::string>{"build initial", "listen from worker", "build from worker"}));
  for (QThread* t : threads) EXPECT_EQ(t, label.thread());
}

TEST(StateBinding, ScreenOfAnotherThreadCannotBind) {
  QThread other;
  auto cubit = std::make_unique<TextCubit>();
  cubit->moveToThread(&other);
  QLabel label;
  EXPECT_THROW(listenState(*cubit, &label, [](const QString&) {}), std::logic_error);
}

}  // namespace
}  // namespace quorvel
