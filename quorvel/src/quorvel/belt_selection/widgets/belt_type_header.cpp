#include "quorvel/belt_selection/widgets/belt_type_header.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_link_button.h"
#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

namespace {

// The family-wide select button: its own look, the application's focus ring, and Enter
// pressing it as Space does.
class FamilySelectButton : public QPushButton {
 public:
  FamilySelectButton(const QString& text, QWidget* parent)
      : QPushButton(text, parent), _mark(new KeyboardFocusMark(this)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (isPlainEnter(event)) {
      click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (_mark->shown()) paintFocusRing(this, 6);
  }

 private:
  std::unique_ptr<KeyboardFocusMark> _mark;
};

}  // namespace

BeltTypeHeader::BeltTypeHeader(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 10);
  auto* title = new QLabel(_params.title, this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addStretch(1);

  _tutorialLink = new CustomLinkButton(_params.tutorialText, this);
  _tutorialLink->setObjectName(_params.title + QStringLiteral("_tutorial"));
  _tutorialLink->setLinkColor(QColor(0x4D, 0x4D, 0x4D));
  _tutorialLink->setOnPressed([this] {
    if (_params.onTutorialTap) _params.onTutorialTap();
  });
  layout->addWidget(_tutorialLink);
  _tutorialIcon = new QToolButton(this);
  _tutorialIcon->setObjectName(_params.title + QStringLiteral("_tutorial_icon"));
  _tutorialIcon->setIcon(appIcon(AppIcon::infoOutlined, kSelectionDarkGrey, 20));
  _tutorialIcon->setAutoRaise(true);
  _tutorialIcon->setCursor(Qt::PointingHandCursor);
  _tutorialIcon->setToolTip(_params.tutorialText);
  connect(_tutorialIcon, &QToolButton::clicked, this, [this] {
    if (_params.onTutorialTap) _params.onTutorialTap();
  });
  layout->addWidget(_tutorialIcon);

  if (_params.showSelectAllButton) {
    layout->addSpacing(16);
    _button = new FamilySelectButton(_params.buttonText, this);
    _button->setObjectName(QStringLiteral("button_") + _params.title);
    _button->setCursor(Qt::PointingHandCursor);
    connect(_button, &QPushButton::clicked, this, [this] {
      if (_params.onButtonTap) _params.onButtonTap();
    });
    styleButton();
    layout->addWidget(_button);
  }
  applyWindowWidth(kWideWindow);
}

void BeltTypeHeader::setSelection(const QString& buttonText, bool isAllSelected,
                                  const QColor& buttonTextColor) {
  _params.buttonText = buttonText;
  _params.isAllSelected = isAllSelected;
  _params.buttonTextColor = buttonTextColor;
  styleButton();
}

void BeltTypeHeader::styleButton() {
  if (!_button) return;
  _button->setText(_params.buttonText);
  const QColor fill = _params.isAllSelected ? primaryColorOf(this) : QColor(Qt::transparent);
  const QColor border = _params.isAllSelected ? fill : QColor(0xB0, 0xB0, 0xB0);
  _button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px "
                                        "solid %3; border-radius: 6px; padding: 6px 14px; "
                                        "outline: none; }")
                             .arg(_params.buttonTextColor.name(QColor::HexArgb),
                                  fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

void BeltTypeHeader::applyWindowWidth(int width) {
  const bool wide = width >= kWideWindow;
  _tutorialLink->setVisible(wide);
  _tutorialIcon->setVisible(!wide);
}

bool BeltTypeHeader::showsTutorialLink() const {
  return !_tutorialLink->isHidden();
}

void BeltTypeHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (window()) applyWindowWidth(window()->width());
}

void BeltTypeHeader::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window()) applyWindowWidth(window()->width());
}

}  // namespace quorvel
