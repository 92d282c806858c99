#include "quorvel/belt_selection/widgets/belt_type_search_bar.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/app_icons.h"

namespace quorvel {

namespace {

// A magnifier drawn in `color`.
QPixmap searchPixmap(const QColor& color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, size / 12.0, Qt::SolidLine, Qt::RoundCap));
  const double r = size * 0.3;
  const QPointF centre(size * 0.42, size * 0.42);
  p.drawEllipse(centre, r, r);
  p.drawLine(centre + QPointF(r * 0.72, r * 0.72), QPointF(size * 0.88, size * 0.88));
  return pixmap;
}

}  // namespace

BeltTypeSearchBar::BeltTypeSearchBar(BeltTypeSelectionBloc& bloc, QWidget* parent)
    : QWidget(parent), _bloc(bloc), _searchTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("belt_type_search_bar"));
  setFixedSize(360, 40);
  setAttribute(Qt::WA_Hover);
  _searchTimer->setSingleShot(true);
  connect(_searchTimer, &QTimer::timeout, this,
          [this] { _bloc.add(FilterBeltsEvent{_pendingText.toStdString()}); });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 0, 10, 0);
  _field = new QLineEdit(this);
  _field->setObjectName(QStringLiteral("belt_type_search_field"));
  _field->setPlaceholderText(QStringLiteral("Search your belt type"));
  _field->setFrame(false);
  _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  layout->addWidget(_field, 1);

  const QColor iconColor = kSelectionDarkGrey;
  _clear = new QToolButton(this);
  _clear->setObjectName(QStringLiteral("belt_type_search_clear_button"));
  _clear->setIcon(appIcon(AppIcon::close, iconColor, 18));
  _clear->setAutoRaise(true);
  _clear->setCursor(Qt::PointingHandCursor);
  layout->addWidget(_clear);
  _searchIcon = new QLabel(this);
  _searchIcon->setObjectName(QStringLiteral("belt_type_search_icon"));
  _searchIcon->setPixmap(searchPixmap(iconColor, 20));
  layout->addWidget(_searchIcon);

  connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
    _onSearchChanged(text, kTypingPauseMs);
    refreshTrailing();
  });
  connect(_field, &QLineEdit::returnPressed, this, [this] { _onSearchChanged(_field->text(), 0); });
  connect(_clear, &QToolButton::clicked, this, [this] {
    _field->clear();
    refreshTrailing();
    _onSearchChanged(QString(), 0);
  });
  refreshTrailing();
}

void BeltTypeSearchBar::_onSearchChanged(const QString& text, int delayMs) {
  _searchTimer->stop();
  _pendingText = text;
  _searchTimer->start(delayMs);
}

void BeltTypeSearchBar::flushPendingSearch() {
  if (!_searchTimer->isActive()) return;
  _searchTimer->stop();
  _bloc.add(FilterBeltsEvent{_pendingText.toStdString()});
}

void BeltTypeSearchBar::refreshTrailing() {
  const bool hasText = !_field->text().isEmpty();
  _clear->setVisible(hasText);
  _searchIcon->setVisible(!hasText);
}

void BeltTypeSearchBar::setHovered(bool hovered) {
  if (_isHovered == hovered) return;
  _isHovered = hovered;
  update();
  _bloc.add(SearchBarHoveredStateChange{});
}

void BeltTypeSearchBar::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void BeltTypeSearchBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

void BeltTypeSearchBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(_isHovered ? primaryColorOf(this) : QColor(Qt::white), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace quorvel
