#include "quorvel/app/widgets/app_bootstrap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "object_store/store_error.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"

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

// Puts `content` in place of what `root` showed; that goes later, since it may be the sender of
// the click that led here.
void fill(QWidget* root, QWidget* content) {
  if (QLayout* old = root->layout()) {
    for (int i = 0; i < old->count(); ++i) {
      if (QWidget* shown = old->itemAt(i)->widget()) {
        shown->hide();
        shown->deleteLater();
      }
    }
  }
  delete root->layout();
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  content->show();
}

}  // namespace

StartUpErrorView::StartUpErrorView(const QString& reason, QWidget* parent,
                                   std::function<void()> retry)
    : QWidget(parent) {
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
  if (retry) {
    auto* again = new QPushButton("Try again", this);
    again->setObjectName("start_up_try_again");
    again->setDefault(true);
    connect(again, &QPushButton::clicked, this, std::move(retry));
    layout->addWidget(again, 0, Qt::AlignCenter);
  }
  layout->addStretch(1);
}

StartUpProgressView::StartUpProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName("start_up_progress");
  auto* layout = new QVBoxLayout(this);
  _text = new QLabel(this);
  _text->setObjectName("start_up_progress_text");
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  layout->addStretch(1);
  layout->addWidget(_text);
  layout->addStretch(1);
  showStep({});
}

void StartUpProgressView::showStep(const std::string& step) {
  // The secure store is first asked from these steps; a locked keyring asks the user to unlock
  // it there, in a prompt of the desktop's own.
  const bool keyring = step == "eventsBox" || step == "logger" || step == "minWindowSize" ||
                       step == "environment" || step == "secureStore" || step == "credentials";
  _text->setText(keyring ? "Waiting for the desktop's keyring. If it asks for your password, "
                           "unlock it to go on."
                         : "Starting Quorvel\u2026");
}

QString startUpFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SecureStoreError&) {
    return "The desktop's keyring is locked or does not answer, so Quorvel cannot keep your "
           "sign-in safe. Unlock the keyring (your login keyring, in the desktop's passwords "
           "and keys application), then try again.";
  } catch (const object_store::StoreError&) {
    return "Quorvel's saved projects in your Documents folder cannot be opened. Check that the "
           "Documents folder exists and that you may write to it, then try again.";
  } catch (...) {
  }
  return "Something went wrong while Quorvel was starting. Try again; if it happens again, the "
         "details are in the application's log.";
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
  QPointer<StartUpProgressView> progress = new StartUpProgressView(root);
  fill(root, progress);
  // Kept for another try.
  StartUpOptions again = options;
  options.onStep = [progress, onStep = std::move(options.onStep)](const std::string& step) {
    if (progress) progress->showStep(step);
    if (onStep) onStep(step);
  };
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
    QPointer<PlatformChannels> channelsAlive(&channels);
    auto retry = [root, channelsAlive, again, builder] {
      if (channelsAlive) appBootstrap(root, *channelsAlive, again, builder);
    };
    fill(root, new StartUpErrorView(startUpFailureText(failure), root, retry));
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
    fill(root, new StartUpErrorView(startUpFailureText(std::current_exception()), root));
    co_return;
  }
  fill(root, view);
}

}  // namespace quorvel
