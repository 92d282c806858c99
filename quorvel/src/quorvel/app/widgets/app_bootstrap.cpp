#include "quorvel/app/widgets/app_bootstrap.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "object_store/store_error.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

namespace {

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

namespace {

constexpr int kMessageWidth = 480;

// The start-up pages draw with the application's theme before the root view exists.
void applyStartUpTheme(QWidget* page) {
  velmora::applyTheme(page, velmora::makeAppTheme());
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, ControlTheme::of(page).color(
                                         &velmora::QvelColors::pageBackground, QColor(Qt::white)));
  page->setPalette(palette);
}

QString bodyTextCss(const ControlTheme& theme) {
  return theme.style(&velmora::QvelTextStyles::robotoMedium14)
      .copyWith(14.0, 400, theme.color(&velmora::QvelColors::bodyText, Qt::black))
      .css();
}

// The message card of the shared error dialog, laid in the page.
class MessageCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const ControlTheme theme = ControlTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.color(&velmora::QvelColors::dividerLine, Qt::black), 1));
    p.setBrush(theme.color(&velmora::QvelColors::dialogBackground, QColor(0xF7, 0xF7, 0xF7)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
};

// `content` centred in `page`, never wider than a message.
void centre(QWidget* page, QWidget* content) {
  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(24, 24, 24, 24);
  rows->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addStretch(1);
  columns->addWidget(content, 100);
  columns->addStretch(1);
  rows->addLayout(columns);
  rows->addStretch(1);
  content->setMaximumWidth(kMessageWidth);
}

}  // namespace

StartUpErrorView::StartUpErrorView(const QString& reason, QWidget* parent,
                                   std::function<void()> retry)
    : QWidget(parent) {
  setObjectName("start_up_error");
  applyStartUpTheme(this);
  auto* card = new MessageCard(this);
  centre(this, card);
  const ControlTheme theme = ControlTheme::of(this);
  const QColor accent = theme.color(&velmora::QvelColors::errorRed, QColor(Qt::red));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(48, 40, 48, 40);
  column->setSpacing(0);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  titleRow->addStretch();
  auto* icon = new QLabel(card);
  icon->setObjectName("start_up_error_icon");
  icon->setPixmap(appIconPixmap(AppIcon::errorOutlined, accent, 24, devicePixelRatioF()));
  auto* heading = new QLabel("Quorvel could not start.", card);
  heading->setObjectName("start_up_error_heading");
  heading->setStyleSheet(theme.style(&velmora::QvelTextStyles::nunitoSemiBold16)
                             .copyWith(std::nullopt, std::nullopt, accent)
                             .css());
  titleRow->addWidget(icon);
  titleRow->addWidget(heading);
  titleRow->addStretch();
  column->addLayout(titleRow);
  column->addSpacing(20);

  auto* detail = new QLabel(reason, card);
  detail->setObjectName("start_up_error_reason");
  detail->setAlignment(Qt::AlignCenter);
  detail->setWordWrap(true);
  detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail->setStyleSheet(bodyTextCss(theme));
  column->addWidget(detail);
  if (retry) {
    column->addSpacing(32);
    auto* again = new CustomElevatedButton("Try again", card);
    again->setObjectName("start_up_try_again");
    again->setMinimumSize(120, 40);
    again->setOnPressed(std::move(retry));
    setPrimaryAction(again);
    column->addWidget(again, 0, Qt::AlignHCenter);
    again->setFocus(Qt::OtherFocusReason);
  }
}

StartUpProgressView::StartUpProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName("start_up_progress");
  applyStartUpTheme(this);
  _text = new QLabel(this);
  _text->setObjectName("start_up_progress_text");
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setStyleSheet(bodyTextCss(ControlTheme::of(this)));
  centre(this, _text);
  // One line for the keyring's wait, at the design size.
  _text->setMaximumWidth(kMessageWidth + 120);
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
  // A widget tells of its end (`destroyed`) before it deletes its children, so the view is still
  // there then: the state goes from the event loop, once the view is gone, no pool job and no
  // calculation runs any more, and no coroutine waits to be resumed (one whose holder went with
  // the view still unwinds through the state's loader count; an app-wide holder's runs to its end
  // on the failures above); this thread never waits for them. Usage events not yet sent stay
  // queued for the next start.
  AppState* state = appState.release();
  std::shared_ptr<BlockingChannelCalls> blockingCalls = channels.blockingCalls();
  QObject::connect(root, &QObject::destroyed, [state, blockingCalls] {
    blockingCalls->close();
    state->logger().shutdown();
    state->vyrd().http().abortTransfers();
    state->zelq().http().abortTransfers();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
          destroyWhenIdle(
              [state] {
                return QThreadPool::globalInstance()->activeThreadCount() > 0 ||
                       pendingResumptions() > 0 ||
                       state->quorvaneBeltDataSdkProvider().calculationRunning();
              },
              [state] { delete state; });
        },
        Qt::QueuedConnection);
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
