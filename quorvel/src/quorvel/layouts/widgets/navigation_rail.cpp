/*
 * Draws the black side rail that widens under the pointer and turns its clicks into routes,
 * dialogs or a sign-out. Enter and Leave on an entry or on the trailing widget reach the rail's
 * event filter, which expands at once or collapses after a delay. Either way the expanded flag
 * changes first, then the entries, then the owner through a callback, and the width follows by
 * animation. The outer widget supplies the trailing buttons and passes the expansion on to them.
 * It takes the selected entry from the routing state, not from the click, and in restricted mode
 * answers clicks with a dialog.
 */
#include "quorvel/layouts/widgets/navigation_rail.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/widgets/shell_dialogs.h"

namespace quorvel {

namespace {

// Strokes the icon with one pen in the given colour, without fill. The save and restore pair keeps
// the pen, brush and font set here from leaking into the caller's later drawing.
void drawRailIcon(QPainter& painter, RailIcon icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The inset keeps the 2 wide stroke inside the box. A 24 by 24 box leaves 18 by 18 to draw in.
  const QRectF r = box.adjusted(3, 3, -3, -3);
  switch (icon) {
    case RailIcon::dashboard: {
      // Two columns with a gap of 3: at 18 wide, each is 7.5, and 7.5 + 3 + 7.5 = 18. The left one
      // stacks heights 10.8 and 4.2 with 3 between them; the right one has the same two heights in
      // reverse order.
      const double w = r.width() / 2 - 1.5;
      painter.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height() * 0.6), 1.5, 1.5);
      painter.drawRoundedRect(
          QRectF(r.left(), r.top() + r.height() * 0.6 + 3, w, r.height() * 0.4 - 3), 1.5, 1.5);
      painter.drawRoundedRect(QRectF(r.left() + w + 3, r.top(), w, r.height() * 0.4 - 3), 1.5, 1.5);
      painter.drawRoundedRect(
          QRectF(r.left() + w + 3, r.top() + r.height() * 0.4, w, r.height() * 0.6), 1.5, 1.5);
      break;
    }
    case RailIcon::list: {
      painter.drawRoundedRect(r, 2, 2);
      for (int i = 0; i < 3; ++i) {
        // The rows lie at 0.3, 0.5 and 0.7 of the height, so at 5.4, 9 and 12.6 of 18. The round
        // pen cap turns each single point into a bullet.
        const double y = r.top() + r.height() * (0.3 + 0.2 * i);
        painter.drawPoint(QPointF(r.left() + 4, y));
        painter.drawLine(QPointF(r.left() + 7, y), QPointF(r.right() - 4, y));
      }
      break;
    }
    case RailIcon::help: {
      painter.drawEllipse(r);
      QFont font = painter.font();
      // Pixel sizes are whole numbers, so 18 * 0.7 = 12.6 is cut to 12.
      font.setPixelSize(static_cast<int>(r.height() * 0.7));
      font.setBold(true);
      painter.setFont(font);
      painter.drawText(r, Qt::AlignCenter, "?");
      break;
    }
    case RailIcon::exit: {
      // The path has three sides and is left open on the right. The arrow starts inside at 0.3 of
      // the width and leaves through that opening.
      QPainterPath door;
      door.moveTo(r.left() + r.width() * 0.55, r.top());
      door.lineTo(r.left(), r.top());
      door.lineTo(r.left(), r.bottom());
      door.lineTo(r.left() + r.width() * 0.55, r.bottom());
      painter.drawPath(door);
      const double y = r.center().y();
      painter.drawLine(QPointF(r.left() + r.width() * 0.3, y), QPointF(r.right(), y));
      painter.drawLine(QPointF(r.right() - 5, y - 5), QPointF(r.right(), y));
      painter.drawLine(QPointF(r.right() - 5, y + 5), QPointF(r.right(), y));
      break;
    }
  }
  painter.restore();
}

// The rail's trailing buttons: a picture or icon and, while expanded, a label.
class TrailingButton : public QAbstractButton {
 public:
  // The picture is used only when no icon is given, so a caller passes one or the other.
  TrailingButton(std::optional<RailIcon> icon, QString picture, const QString& label,
                 QWidget* parent)
      : QAbstractButton(parent),
        _mark(new KeyboardFocusMark(this)),
        _icon(icon),
        _picture(std::move(picture)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
  }
  void setExpanded(bool expanded) {
    _expanded = expanded;
    update();
  }
  void setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ControlTheme theme = ControlTheme::of(this);
    QPainter painter(this);
    // The extra 4 for icons puts them at 22 collapsed and 16 expanded, the same offsets as the
    // destination entries use, so the icons line up down the rail. A picture starts 4 further
    // left.
    const int left = _expanded ? 12 : 18;
    const QRectF iconBox(left + (_icon ? 4 : 0), (height() - 24) / 2.0, 24, 24);
    if (_icon) {
      drawRailIcon(painter, *_icon, iconBox, Qt::white);
    } else {
      painter.drawPixmap(iconBox.topLeft(),
                         assetPixmap(_picture, QSize(24, 24), devicePixelRatioF()));
    }
    if (_expanded) {
      painter.setPen(_highlighted ? theme.scheme.primary : QColor(Qt::white));
      // The label gets the width left beside the icon, so while the rail is still widening it is
      // clipped to the room there is.
      painter.drawText(QRectF(iconBox.right() + 12, 0, width() - iconBox.right() - 12, height()),
                       Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (_mark->shown()) paintFocusRing(painter, QRectF(rect()).adjusted(3, 1, -3, -1), 8);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The key press ends here and is not passed to the base class, so one press gives one click.
    if (isPlainEnter(event)) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  std::unique_ptr<KeyboardFocusMark> _mark;
  std::optional<RailIcon> _icon;
  QString _picture;
  bool _expanded = false;
  bool _highlighted = false;
};

}  // namespace

CustomNavigationRailDestination::CustomNavigationRailDestination(RailIcon icon,
                                                                 const QString& label,
                                                                 QWidget* parent)
    : QAbstractButton(parent), _mark(new KeyboardFocusMark(this)), _icon(icon) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(56);
}

void CustomNavigationRailDestination::setSelected(bool selected) {
  _selected = selected;
  update();
}

void CustomNavigationRailDestination::setExpanded(bool expanded) {
  _expanded = expanded;
  // Tells the parent layout to ask for this entry's size again; update() alone would only repaint
  // it.
  updateGeometry();
  update();
}

void CustomNavigationRailDestination::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(this);
  QPainter painter(this);
  const int left = _expanded ? 16 : 22;
  const QRectF iconBox(left, (height() - 24) / 2.0, 24, 24);
  drawRailIcon(painter, _icon, iconBox, _selected ? theme.scheme.primary : theme.scheme.onSurface);
  if (_expanded) {
    painter.setPen(_selected ? theme.scheme.primary : QColor(Qt::white));
    // Starting the full-height rectangle at 2 moves the label's centre 2 below that of the icon:
    // at height 56, 30 against 28.
    painter.drawText(QRectF(iconBox.right() + 8, 2, width() - iconBox.right() - 8, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
  }
  if (showsFocusRing()) paintFocusRing(painter, QRectF(rect()).adjusted(3, 2, -3, -2), 12);
}

bool CustomNavigationRailDestination::showsFocusRing() const {
  return _mark->shown();
}

void CustomNavigationRailDestination::keyPressEvent(QKeyEvent* event) {
  // Enter opens the page as Space does.
  if (isPlainEnter(event)) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// Takes over the trailing widget, which may be null, and starts collapsed. Each entry reports its
// position in the given list, counted from 0.
CustomNavigationRail::CustomNavigationRail(std::vector<Destination> destinations, QWidget* trailing,
                                           QWidget* parent)
    : QWidget(parent), _trailing(trailing) {
  setObjectName("navigation_rail");
  setFixedWidth(kCollapsedWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    auto* entry =
        new CustomNavigationRailDestination(destinations[i].icon, destinations[i].label, this);
    entry->setObjectName(QString("rail_destination_%1").arg(i));
    // Copied per entry, because the handler runs long after the loop variable is gone.
    const int index = static_cast<int>(i);
    connect(entry, &QAbstractButton::clicked, this, [this, index] {
      if (onDestinationSelected) onDestinationSelected(index);
    });
    // Only the entries and the trailing widget are watched. The pointer over the divider or the
    // empty stretch does not open the rail.
    _wrapWithHoverDetection(entry);
    column->addWidget(entry);
    _entries.push_back(entry);
  }
  column->addSpacing(8);
  _divider = new QFrame(this);
  _divider->setObjectName("rail_divider");
  _divider->setFixedSize(80, 1);
  _divider->setStyleSheet("background: #7a7a7a;");
  column->addWidget(_divider, 0, Qt::AlignLeft);
  column->addSpacing(8);
  // Takes up the spare height, which pushes the trailing widget to the bottom.
  column->addStretch(1);
  if (_trailing) {
    _trailing->setParent(this);
    _wrapWithHoverDetection(_trailing);
    column->addWidget(_trailing);
  }
  _collapseTimer.setSingleShot(true);
  _collapseTimer.setInterval(kCollapseDelayMs);
  connect(&_collapseTimer, &QTimer::timeout, this, [this] {
    if (!_isExpanded) return;
    _isExpanded = false;
    applyExpansion();
    if (onExpansionChanged) onExpansionChanged(false);
    // A running animation turns round at its present value, so a pointer that leaves halfway
    // through the widening causes no jump. A stopped one set to Backward starts from the expanded
    // width.
    _widthAnimation.setDirection(QAbstractAnimation::Backward);
    if (_widthAnimation.state() != QAbstractAnimation::Running) _widthAnimation.start();
  });
  _widthAnimation.setStartValue(double(kCollapsedWidth));
  _widthAnimation.setEndValue(double(kExpandedWidth));
  _widthAnimation.setDuration(kAnimationMs);
  _widthAnimation.setEasingCurve(QEasingCurve::InOutCubic);
  // The fixed width changes at each step, so the layout around the rail moves along with it.
  connect(&_widthAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setFixedWidth(qRound(value.toDouble())); });
}

// No index clears the selection. An index beyond the entries matches none of them and so clears it
// as well.
void CustomNavigationRail::setSelectedIndex(std::optional<int> index) {
  _selectedIndex = index;
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    _entries[i]->setSelected(index && *index == static_cast<int>(i));
  }
}

void CustomNavigationRail::_wrapWithHoverDetection(QWidget* widget) {
  widget->setAttribute(Qt::WA_Hover);
  widget->installEventFilter(this);
}

// Moving from one entry to the next sends Leave and then Enter: the first starts the collapse
// timer and the second stops it, so the rail stays open. Events are only observed here and still
// reach the widget.
bool CustomNavigationRail::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) _handleExpand();
  if (event->type() == QEvent::Leave) _handleCollapse();
  return QWidget::eventFilter(watched, event);
}

void CustomNavigationRail::_handleExpand() {
  // Comes before the early return, since a rail that is already open may have a collapse pending
  // that must be cancelled.
  _collapseTimer.stop();
  if (_isExpanded) return;
  _isExpanded = true;
  applyExpansion();
  if (onExpansionChanged) onExpansionChanged(true);
  _widthAnimation.setDirection(QAbstractAnimation::Forward);
  if (_widthAnimation.state() != QAbstractAnimation::Running) _widthAnimation.start();
}

// Restarts the delay, so it counts from the latest Leave.
void CustomNavigationRail::_handleCollapse() {
  _collapseTimer.stop();
  _collapseTimer.start();
}

// Reads _isExpanded, so callers change the flag first. Labels appear or vanish at once, ahead of
// the width.
void CustomNavigationRail::applyExpansion() {
  for (auto* entry : _entries) entry->setExpanded(_isExpanded);
  // Wider than the collapsed rail, so it spans it; open, it leaves the rail's last 16 free.
  _divider->setFixedWidth(_isExpanded ? 240 : 80);
}

// The white icons and labels of the children rely on this black ground.
void CustomNavigationRail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

// Builds the trailing buttons first, then the rail that takes them over, and follows the routing
// state last, because follow() touches both. Restricted mode has no logout button.
MainNavigationRail::MainNavigationRail(const ShellContext& shell, bool isRestricted,
                                       QWidget* parent)
    : QWidget(parent), _shell(shell), _isRestricted(isRestricted) {
  if (!isRestricted) (void)toastsOf(shell);  // the offline sign-out notice
  setObjectName("main_navigation_rail");
  // Has no parent yet; the rail adopts it in its constructor.
  auto* trailing = new QWidget();
  auto* column = new QVBoxLayout(trailing);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  auto* profile =
      new TrailingButton(std::nullopt, "assets/images/profile.png", "View Profile", trailing);
  profile->setObjectName("rail_profile_button");
  _profileButton = profile;
  column->addWidget(profile);
  if (!isRestricted) {
    column->addSpacing(8);
    auto* logout = new TrailingButton(RailIcon::exit, {}, "Logout", trailing);
    logout->setObjectName("rail_logout_button");
    _logoutButton = logout;
    column->addWidget(logout);
    connect(logout, &QAbstractButton::clicked, this, [this] { onSignOut(); });
  }
  connect(profile, &QAbstractButton::clicked, this, [this] {
    if (_isRestricted) {
      showRestrictedAccessDialog();
    } else if (_shell.router) {
      goToRoute(*_shell.router, Routes::profile);
    }
  });

  _rail = new CustomNavigationRail({{RailIcon::dashboard, "Dashboard"},
                                    {RailIcon::list, "Drive History"},
                                    {RailIcon::help, "Help"}},
                                   trailing, this);
  _rail->onExpansionChanged = [this](bool expanded) {
    _isExpanded = expanded;
    // The cast back is valid because both button fields are set above from TrailingButton objects.
    // The logout button is tested since restricted mode does not create one.
    static_cast<TrailingButton*>(_profileButton)->setExpanded(expanded);
    if (_logoutButton) static_cast<TrailingButton*>(_logoutButton)->setExpanded(expanded);
  };
  _rail->onDestinationSelected = [this](int index) {
    if (_isRestricted) {
      showRestrictedAccessDialog();
      return;
    }
    // An index without a route gives an empty result, and the click then changes nothing.
    if (auto route = getLoggedOutIndex(index)) {
      _isProfileSelected = false;
      // The profile highlight goes at once, while the clicked entry is marked selected only when
      // the routing state arrives in follow().
      static_cast<TrailingButton*>(_profileButton)->setHighlighted(false);
      if (_shell.router) goToRoute(*_shell.router, *route);
    }
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_rail);
  if (_shell.routing) {
    // Applies the present state straight away, so the rail starts with the right selection; the
    // listener takes care of the changes after it.
    follow(_shell.routing->state());
    _shell.routing->listen(this, [this](const RoutingState& state) { follow(state); });
  }
}

void MainNavigationRail::follow(const RoutingState& state) {
  // The three entries have the indices 0 to 2, and 3 stands for the profile button, which is not
  // an entry. So 1 selects "Drive History", while 3 highlights "View Profile" and leaves no entry
  // selected.
  _isProfileSelected = state.loggedOutIndex == 3;
  static_cast<TrailingButton*>(_profileButton)->setHighlighted(_isProfileSelected);
  _rail->setSelectedIndex(_isProfileSelected ? std::nullopt
                                             : std::optional<int>(state.loggedOutIndex));
}

void MainNavigationRail::showRestrictedAccessDialog() {
  showShellDialog(new RestrictedAccessDialog(_shell, window()));
}

// Tests the connection before asking the user. Offline, a warning is shown and no dialog opens;
// online, the dialog's confirmation does the signing out. Without channels there is nothing to
// test with, and the click has no effect.
void MainNavigationRail::onSignOut() {
  if (!_shell.channels) return;
  QPointer<MainNavigationRail> self(this);
  isOnline(*_shell.channels, this, [self](bool online) {
    // The rail may have been destroyed by the time the answer comes.
    if (!self) return;
    if (!online) {
      toastsOf(self->_shell)
          .showWarning(
              "No internet connection. Please try logging out again when you're back online.",
              "Logout");
      return;
    }
    // The confirm callback exists before the dialog it has to close, so it reaches it through this
    // shared slot, filled once the dialog is made.
    auto holder = std::make_shared<QPointer<LogoutDialog>>();
    // The shell context and the logout handler are copied into the callback, so confirming works
    // even when the rail is gone. A handler assigned to the rail later does not reach a dialog
    // that is already open.
    ShellContext shell = self->_shell;
    // The frame's holder has the profile holder sign out at the service first; only a confirmed
    // sign-out ends the session (the frame turns its UserLoggedOutState into ClearAuthStatus).
    auto confirm = [holder, shell, logout = self->onLogoutConfirmed] {
      if (*holder) (*holder)->accept();
      // A set handler takes the place of clearing the session here; the two never run together.
      if (logout) {
        logout();
      } else if (shell.routing) {
        shell.routing->add(ClearAuthStatus{});
      }
      // Logged for each confirmation, whichever branch was taken.
      shell.logEvent("logout");
    };
    auto* dialog = new LogoutDialog(shell, confirm, self->window());
    *holder = dialog;
    showShellDialog(dialog);
  });
}

}  // namespace quorvel
