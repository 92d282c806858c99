// The collapsible navigation rail along the left edge: 72 logical pixels wide, widening to 256
// while the pointer rests on an entry or the trailing area, and the application's use of it.
#pragma once

#include <QAbstractButton>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shell/widgets/shell_context.h"

class QVBoxLayout;
class QFrame;

namespace quorvel {

enum class RailIcon { dashboard, list, help, exit };

// One rail entry: the icon, and the label while the rail is expanded.
class CustomNavigationRailDestination : public QAbstractButton {
  Q_OBJECT

 public:
  CustomNavigationRailDestination(RailIcon icon, const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  void setExpanded(bool expanded);
  QSize sizeHint() const override { return {_expanded ? 256 : 72, 56}; }
  // The keyboard brought the focus here: the ring is drawn.
  bool showsFocusRing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<KeyboardFocusMark> _mark;
  RailIcon _icon;
  bool _selected = false;
  bool _expanded = false;
};

class CustomNavigationRail : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCollapsedWidth = 72;
  static constexpr int kExpandedWidth = 256;
  static constexpr int kCollapseDelayMs = 150;
  static constexpr int kAnimationMs = 150;

  struct Destination {
    RailIcon icon;
    QString label;
  };

  CustomNavigationRail(std::vector<Destination> destinations, QWidget* trailing,
                       QWidget* parent = nullptr);

  void setSelectedIndex(std::optional<int> index);
  std::optional<int> selectedIndex() const { return _selectedIndex; }
  std::function<void(int)> onDestinationSelected;
  std::function<void(bool)> onExpansionChanged;

  bool isExpanded() const { return _isExpanded; }
  CustomNavigationRailDestination* destination(int index) const { return _entries.at(index); }
  // The pending collapse; tests fire it directly instead of waiting.
  QTimer& collapseTimer() { return _collapseTimer; }
  QVariantAnimation& widthAnimation() { return _widthAnimation; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _wrapWithHoverDetection(QWidget* widget);
  void _handleExpand();
  void _handleCollapse();
  void applyExpansion();

  std::vector<CustomNavigationRailDestination*> _entries;
  QWidget* _trailing;
  QFrame* _divider;
  std::optional<int> _selectedIndex;
  bool _isExpanded = false;
  QTimer _collapseTimer;
  QVariantAnimation _widthAnimation;
};

// The application's rail: Dashboard, Drive History, Help, the profile button and sign-out.
// Restricted (signed-out frame): every entry asks the user to sign in.
class MainNavigationRail : public QWidget {
  Q_OBJECT

 public:
  MainNavigationRail(const ShellContext& shell, bool isRestricted, QWidget* parent = nullptr);

  CustomNavigationRail* rail() const { return _rail; }
  bool isProfileSelected() const { return _isProfileSelected; }
  // The sign-out the user confirmed; unset, the routing holder clears the session at once.
  std::function<void()> onLogoutConfirmed;

 private:
  void follow(const RoutingState& state);
  void onSignOut();
  void showRestrictedAccessDialog();

  ShellContext _shell;
  bool _isRestricted;
  bool _isExpanded = false;
  bool _isProfileSelected = false;
  CustomNavigationRail* _rail;
  QAbstractButton* _profileButton;
  QAbstractButton* _logoutButton = nullptr;
};

}  // namespace quorvel
