#include "quorvel/app/widgets/app_bootstrap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "quorvel/app/state/app_state.h"

namespace quorvel {

namespace {

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void fill(QWidget* root, QWidget* content) {
  delete root->layout();
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  content->show();
}

}  // namespace

StartUpErrorView::StartUpErrorView(const QString& reason, QWidget* parent) : QWidget(parent) {
  setObjectName("start_up_error");
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("Quorvel could not start.", this);
  heading->setObjectName("start_up_error_heading");
  heading->setAlignment(Qt::AlignCenter);
  QFont font = heading->font();
  font.setPixelSize(22);
  font.setBold(true);
  heading->setFont(font);
  auto* detail = new QLabel(reason, this);
  detail->setObjectName("start_up_error_reason");
  detail->setAlignment(Qt::AlignCenter);
  detail->setWordWrap(true);
  detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addStretch(1);
  layout->addWidget(heading);
  layout->addWidget(detail);
  layout->addStretch(1);
}

bool drainBackgroundWork(std::chrono::milliseconds bound) {
  QThreadPool* pool = QThreadPool::globalInstance();
  const QDeadlineTimer deadline(bound);
  while (!pool->waitForDone(10)) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  return true;
}

void destroyWhenIdle(std::function<bool()> busy, std::function<void()> destroy) {
  if (!busy()) {
    destroy();
    return;
  }
  // The pool has no signal for "idle": look again shortly, from the event loop.
  QTimer::singleShot(std::chrono::milliseconds(10), QCoreApplication::instance(),
                     [busy = std::move(busy), destroy = std::move(destroy)]() mutable {
                       destroyWhenIdle(std::move(busy), std::move(destroy));
                     });
}

void printStartUpError(const std::exception_ptr& error) {
  std::fprintf(stderr, "%s => start-up of the application module\n", describe(error).c_str());
}

QCoro::Task<> appBootstrap(QWidget* root, PlatformChannels& channels, StartUpOptions options,
                           RootBuilder builder) {
  QPointer<QWidget> guard(root);
  std::exception_ptr failure;
  std::unique_ptr<AppState> appState;
  try {
    appState = co_await runStartUp(channels, std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) co_return;
  if (failure) {
    printStartUpError(failure);
    fill(root, new StartUpErrorView(QString::fromStdString(describe(failure)), root));
    co_return;
  }
  // The state lives with the root widget; the view below it goes first. Closing the window
  // destroys the root at once, from the close itself: from then on nothing on the pool may wait
  // for this thread (secure-store calls end at once with a failure) or for the network
  // (transfers end), so the work in progress ends quickly; local writes in progress finish.
  // The state goes once no pool job and no calculation runs any more; this thread never waits
  // for them.
  AppState* state = appState.release();
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, root,
                   [] { drainBackgroundWork(std::chrono::minutes(2)); });
  std::shared_ptr<BlockingChannelCalls> blockingCalls = channels.blockingCalls();
  QObject::connect(root, &QObject::destroyed, [state, blockingCalls] {
    blockingCalls->close();
    state->vyrd().http().abortTransfers();
    state->zelq().http().abortTransfers();
    destroyWhenIdle(
        [state] {
          return QThreadPool::globalInstance()->activeThreadCount() > 0 ||
                 state->quorvaneBeltDataSdkProvider().calculationRunning();
        },
        [state] { delete state; });
  });
  QWidget* view = nullptr;
  try {
    view = builder(*state);
  } catch (...) {
    printStartUpError(std::current_exception());
    fill(root,
         new StartUpErrorView(QString::fromStdString(describe(std::current_exception())), root));
    co_return;
  }
  fill(root, view);
}

}  // namespace quorvel
