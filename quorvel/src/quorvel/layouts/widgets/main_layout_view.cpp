/*
 * Builds the frame around a signed-in user's page and ties it to a start-up holder. The
 * constructor collects the holder's parts from the shell context and its providers, lays out rail,
 * notice, page and footer, and creates the holder last. From then on control runs both ways: the
 * holder calls the prompts to have dialogs and toasts shown, and the dialogs' callbacks call into
 * the holder. Those callbacks can fire after the frame is gone, so they go through a QPointer and
 * test the holder as well. The restricted frame shares the page set-up but has no holder.
 */
#include "quorvel/layouts/widgets/main_layout_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/cookie_consent/widgets/cookie_consent_dialog.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/layouts/widgets/navigation_rail.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/provider/belt_data_facade.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/notice_label.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/main_layout_links.h"
#include "quorvel/shell/widgets/footers.h"

namespace quorvel {

namespace {

// Adapts the facade to the interface the holder calls. It keeps a reference only, so the facade
// must outlive the holder.
class BeltDataServices : public MainLayoutServices {
 public:
  explicit BeltDataServices(BeltDataFacade& facade) : _facade(facade) {}
  bool loadBeltData(const std::string& key) override { return _facade.loadBeltData(key); }

 private:
  BeltDataFacade& _facade;
};

// Null gives an empty widget, so the layouts have a page in every case. Setting the parent hands
// the page's ownership to the frame.
QWidget* framePage(QWidget* page, QWidget* parent) {
  if (page == nullptr) page = new QWidget(parent);
  page->setParent(parent);
  page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return page;
}

// The provided instance of T, or null.
template <typename T>
T* provided(ProviderScope* providers) {
  return providers && providers->has<T>() ? &providers->get<T>() : nullptr;
}

// The parts of the start-up holder, from the root's providers; the holder refuses a frame
// whose root lacks one.
MainLayoutParts holderParts(const ShellContext& shell,
                            std::shared_ptr<MainLayoutServices> services) {
  ProviderScope* providers = shell.providers;
  MainLayoutParts parts;
  parts.channels = shell.channels;
  parts.services = std::move(services);
  // Services passed by the caller win over the facade. With neither, the part stays null.
  if (!parts.services) {
    if (auto* facade = provided<BeltDataFacade>(providers)) {
      parts.services = std::make_shared<BeltDataServices>(*facade);
    }
  }
  parts.routing = shell.routing;
  parts.router = shell.router;
  parts.profile = provided<ProfileBloc>(providers);
  parts.consent = provided<CookieConsentCubit>(providers);
  parts.history = provided<HistoryLink>(providers);
  parts.beltSelection = provided<BeltSelectionLink>(providers);
  // Looked up on each call, not once here, so the answer follows what the providers hold at that
  // moment; null when there is none.
  parts.syncHistory = [providers] { return provided<DriveHistoryCubit>(providers); };
  // Dereferences the scope without a test, unlike the lookups above, so it may be called only when
  // the providers are there.
  parts.design = [providers]() -> DriveDesignCubit& { return providers->get<DriveDesignCubit>(); };
  parts.serviceFactor = [providers]() -> ServiceFactorCubit& {
    return providers->get<ServiceFactorCubit>();
  };
  parts.loader = shell.loader;
  parts.logEvent = shell.logEvent;
  return parts;
}

}  // namespace

MainLayoutView::MainLayoutView(const ShellContext& shell, const QString& title, QWidget* page,
                               std::shared_ptr<MainLayoutServices> services, QWidget* parent)
    : QWidget(parent), _shell(shell), _title(title) {
  setObjectName("main_layout_view");
  // Filled before the widgets because the logout callback copies parts.profile. The whole is moved
  // into the holder further down and must not be read after that.
  MainLayoutParts parts = holderParts(_shell, std::move(services));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _rail = new MainNavigationRail(_shell, false, this);
  // The profile holder signs out at the service first; the dialog may outlive this frame.
  _rail->onLogoutConfirmed = [profile = parts.profile] { profile->add(LogoutUserEvent{}); };
  row->addWidget(_rail);
  auto* right = new QWidget(this);
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->setSpacing(0);
  _waitingNotice =
      noticeLabel(QStringLiteral("service_not_answered_notice"), NoticeKind::warning, 8, right);
  _waitingNotice->setText(QString::fromUtf8(kServiceNotAnsweredMessage));
  rightColumn->addWidget(_waitingNotice);
  auto* area = new QWidget(right);
  area->setObjectName("page_area");
  _pageArea = new QVBoxLayout(area);
  _pageArea->setContentsMargins(0, 0, 0, 0);
  rightColumn->addWidget(area, 1);
  row->addWidget(right, 1);
  column->addLayout(row, 1);
  column->addWidget(new ArdenixFooter(_shell, this));
  // Needs _pageArea, so it follows the layout code.
  setPage(page);

  // Comes after the widgets because the listener writes to _waitingNotice.
  _holder = std::make_unique<MainLayoutCubit>(std::move(parts), prompts());
  _holder->listen(this, [this](const MainLayoutState& state) {
    _waitingNotice->setVisible(state.waitingForService);
    // The value is empty until the load has ended, so a failed load, which holds false, passes
    // this test too. Later states may still carry the value; the flag keeps the signal to one
    // emission per frame.
    if (state.cataloguesLoaded && !_cataloguesReported) {
      _cataloguesReported = true;
      emit catalogueLoadFinished(*state.cataloguesLoaded);
    }
  });
}

// A QPointer to the frame is cleared only in the base class destructors, after this body. Until
// then it is the callbacks' second test, on _holder, that stops them.
MainLayoutView::~MainLayoutView() {
  // Dialogs that outlive the frame find no holder behind it.
  _holder.reset();
}

void MainLayoutView::setPage(QWidget* page) {
  // Deletion waits for the event loop, so a handler of the old page may itself call setPage.
  // Hiding it at once takes it out of the layout's space meanwhile. The new page must be a
  // different widget from the old one.
  if (_page) _page->deleteLater();
  if (_page) _page->hide();
  _page = framePage(page, _pageArea->parentWidget());
  _pageArea->addWidget(_page);
  // Qt hides a widget when its parent changes, so the page has to be shown again.
  _page->show();
}

// The toast prompts hold the toast manager by plain pointer, looked up once here. The others
// capture the frame itself, which owns the holder they are given to.
MainLayoutPrompts MainLayoutView::prompts() {
  MainLayoutPrompts prompts;
  ToastManager* toasts = &toastsOf(_shell);
  prompts.catalogueLoadFailed = [toasts] {
    // A frame without catalogues cannot design anything: say so and say what helps, rather
    // than leaving the user with empty lists.
    toasts->showWarning(kCatalogueLoadFailedMessage, kCatalogueLoadFailedTitle);
  };
  prompts.cookieConsent = [this] { openCookieConsent(); };
  prompts.profileCreationOpen = [this] {
    // Searches all descendants of the top-level window, so it also finds a dialog that an earlier
    // frame opened in the same window.
    return window()->findChild<ProfileCreationDialog*>() != nullptr;
  };
  prompts.profileCreation = [this] { openProfileCreation(); };
  prompts.profileLoadFailed = [this] { showProfileLoadError(); };
  prompts.serviceUnreachable = [toasts] {
    toasts->showWarning(kServiceUnreachableMessage, kServiceUnreachableTitle);
  };
  prompts.signOutFailed = [toasts] {
    // A sign-out the service did not confirm leaves everything as it was; say so.
    toasts->showWarning(kSignOutFailedMessage, "Logout");
  };
  prompts.syncOffer = [this] { offerSync(); };
  return prompts;
}

void MainLayoutView::openCookieConsent() {
  // The holder's parts are there: it refused to start without them.
  auto* dialog = new CookieConsentDialog(
      _shell.providers->get<CookieConsentCubit>(),
      [self = QPointer<MainLayoutView>(this)] {
        if (self && self->_holder) self->_holder->consentGiven();
      },
      window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  placeBeforeShowing(dialog);
  // open() returns at once instead of waiting for the user, so the consent reaches the holder
  // through the callback above.
  dialog->open();
}

// The window is the dialog's parent, so it can stay open when the frame goes. The created profile
// is passed on to open the history store only if the frame and its holder are still there.
void MainLayoutView::openProfileCreation() {
  auto* dialog = new ProfileCreationDialog(
      _shell, _shell.providers->get<ProfileBloc>(),
      [self = QPointer<MainLayoutView>(this)](const ProfileMap& created) {
        if (self && self->_holder) self->_holder->openHistoryStore(created);
      },
      window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  placeBeforeShowing(dialog);
  dialog->open();
}

void MainLayoutView::showProfileLoadError() {
  ErrorDialog::Options options;
  options.message = kProfileLoadFailedMessage;
  options.isWarning = true;
  options.padding = QMargins(24, 32, 24, 32);
  QPointer<MainLayoutView> self(this);
  // The retry belongs to the frame that showed the error; once that frame is gone, OK merely
  // closes the matter.
  options.onOk = [self] {
    if (self && self->_holder) self->_holder->fetchProfileCompletionState();
  };
  auto* dialog = new ErrorDialog(options, window());
  dialog->setObjectName("profile_load_error_dialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  placeBeforeShowing(dialog);
  dialog->open();
}

void MainLayoutView::offerSync() {
  QPointer<MainLayoutView> self(this);
  // The callback must close the dialog, yet it is needed to construct it. The shared slot breaks
  // the circle: empty at first, filled right after construction, and null again if the dialog is
  // deleted.
  auto shown = std::make_shared<QPointer<QDialog>>();
  auto* dialog = new SyncConfirmDialog(
      [self, shown] {
        // accept() emits finished synchronously, so the holder hears syncOfferClosed before
        // acceptSyncOffer. A refusal brings only the first.
        if (*shown) (*shown)->accept();
        if (self && self->_holder) self->_holder->acceptSyncOffer();
      },
      this);
  *shown = dialog;
  // finished comes on accepting and on rejecting alike, so the holder learns of the end of the
  // offer either way.
  connect(dialog, &QDialog::finished, this, [this] {
    if (_holder) _holder->syncOfferClosed();
  });
  showHistoryDialog(dialog);
}

RestrictedAccessLayoutView::RestrictedAccessLayoutView(const ShellContext& shell,
                                                       const QString& title, QWidget* page,
                                                       QWidget* parent)
    : QWidget(parent) {
  (void)title;
  setObjectName("restricted_access_layout_view");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  row->addWidget(new MainNavigationRail(shell, true, this));
  // This page stays for the frame's whole life, as there is no way to swap it here.
  _page = framePage(page, this);
  row->addWidget(_page, 1);
  column->addLayout(row, 1);
  column->addWidget(new LoginFooter(shell, this));
}

}  // namespace quorvel
