// The search field above the two belt panels: filters after a 1.5 s pause in typing, at once on
// Enter or when cleared. The pending filter belongs to the control and ends with it.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"

class QToolButton;
class QLabel;

namespace quorvel {

class BeltTypeSearchBar : public QWidget {
 public:
  static constexpr int kTypingPauseMs = 1500;

  explicit BeltTypeSearchBar(BeltTypeSelectionBloc& bloc, QWidget* parent = nullptr);

  bool isHovered() const { return _isHovered; }
  bool hasPendingSearch() const { return _searchTimer->isActive(); }
  // Runs a pending filter now instead of after its pause (tests; no waiting on the clock).
  void flushPendingSearch();
  QLineEdit* field() const { return _field; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _onSearchChanged(const QString& text, int delayMs);
  void setHovered(bool hovered);
  void refreshTrailing();

  BeltTypeSelectionBloc& _bloc;
  QLineEdit* _field;
  QToolButton* _clear;
  QLabel* _searchIcon;
  QTimer* _searchTimer;  // a child: it dies with the control
  QString _pendingText;
  bool _isHovered = false;
};

}  // namespace quorvel
