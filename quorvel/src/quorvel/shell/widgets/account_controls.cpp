#include "quorvel/shell/widgets/account_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/rounded_window.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shell/widgets/footers.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

SpinnerButton::SpinnerButton(const QString& text, QWidget* parent)
    : CustomElevatedButton(text, parent), _label(text), _ring(new ProgressRing(this)) {
  _ring->hide();
  setIsEnabled(false);
}

void SpinnerButton::setAction(std::function<void()> action) {
  setOnPressed([this, action = std::move(action)] {
    if (_canAct && !_busy && action) action();
  });
}

void SpinnerButton::setCanAct(bool canAct) {
  _canAct = canAct;
  setIsEnabled(canAct);
}

void SpinnerButton::setBusy(bool busy) {
  _busy = busy;
  setText(busy ? QString() : _label);
  _ring->setVisible(busy);
  _ring->move((width() - 24) / 2, (height() - 24) / 2);
}

void SpinnerButton::resizeEvent(QResizeEvent* event) {
  CustomElevatedButton::resizeEvent(event);
  _ring->move((width() - 24) / 2, (height() - 24) / 2);
}

LinkButton::LinkButton(const QString& text, const QColor& color, std::function<void()> onClick,
                       QWidget* parent)
    : QPushButton(text, parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // The focused link is framed in its own colour, which stands out from its background.
  setStyleSheet(QString("QPushButton { border: 1px solid transparent; border-radius: 3px; "
                        "background: transparent; padding: 0 2px; "
                        "color: %1; text-decoration: underline; } "
                        "QPushButton:focus { border-color: %1; }")
                    .arg(color.name()));
  connect(this, &QPushButton::clicked, this, [onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
}

AccountDialog::AccountDialog(QWidget* parent, int cardWidth, int margin) : QDialog(parent) {
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  velmora::applyTheme(this, std::make_shared<velmora::ThemeData>(velmora::velmoraUIThemeLight()));
  makeRoundedWindow(this, 12, Qt::white);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _card = new QFrame(this);
  _card->setObjectName("account_dialog_card");
  _card->setStyleSheet(
      "QFrame#account_dialog_card { background: white; border: 1px solid #cfcfcf; "
      "border-radius: 12px; }");
  if (cardWidth > 0) _card->setFixedWidth(cardWidth);
  outer->addWidget(_card);
  _cardLayout = new QVBoxLayout(_card);
  _cardLayout->setContentsMargins(margin, margin, margin, margin);
  _cardLayout->setSpacing(16);
}

void AccountDialog::fitCardToWindow(const ShellContext& shell) {
  const bool large = shell.layout && (shell.layout->state().isLargeScreen ||
                                      shell.layout->state().isExtraLargeScreen);
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  if (large || !window) {
    _card->setFixedWidth(598);
  } else {
    _card->setFixedWidth(std::max(280, window->width() * 7 / 10));
  }
}

void openModal(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  placeBeforeShowing(dialog);
  dialog->open();
}

AccountPageFrame::AccountPageFrame(const ShellContext& shell, const QString& pictureKey,
                                   QWidget* parent)
    : QWidget(parent), _shell(shell), _pictureKey(pictureKey) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _scroll = new QScrollArea(this);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet("QScrollArea { background: black; }");
  _panel = new QWidget();
  _panel->setObjectName("account_panel");
  _panel->setStyleSheet("QWidget#account_panel { background: black; }");
  _panelLayout = new QVBoxLayout(_panel);
  _panelLayout->setContentsMargins(40, 16, 40, 46);
  _panelLayout->setSpacing(14);
  _scroll->setWidget(_panel);
  row->addWidget(_scroll);
  _picture = new QLabel(this);
  _picture->setObjectName("login_picture");
  _picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  _picture->setAlignment(Qt::AlignCenter);
  _picture->setStyleSheet("background: #111111;");  // the artwork's own edge colour
  row->addWidget(_picture, 1);
  column->addLayout(row, 1);
  column->addWidget(new LoginFooter(shell, this));
  if (_shell.layout) {
    listenState(*_shell.layout, this, [this](const LayoutState&) { arrange(); });
  }
}

void AccountPageFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void AccountPageFrame::arrange() {
  const LayoutState state = _shell.layout ? _shell.layout->state() : LayoutState{};
  const bool wide = state.isLargeScreen || state.isExtraLargeScreen || width() > 992;
  auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
  if (wide) {
    _scroll->setFixedWidth(500);
    row->setStretch(0, 0);
    _picture->show();
    const QSize size = _picture->size();
    if (size.width() > 0 && size.height() > 0) {
      _picture->setPixmap(assetPixmap(_pictureKey, size, devicePixelRatioF()));
    }
  } else {
    _picture->hide();
    const int panelWidth = state.isSmallScreen && width() > 576 ? width() * 3 / 4 : width();
    _scroll->setFixedWidth(std::max(1, panelWidth));
  }
  row->setAlignment(_scroll, wide ? Qt::AlignLeft : Qt::AlignHCenter);
}

void addBrandHeader(QVBoxLayout* layout, QWidget* parent, const QString& logoKey,
                    const QString& wordMarkKey) {
  auto* logo = new QLabel(parent);
  logo->setObjectName(logoKey);
  logo->setPixmap(assetPixmap("assets/images/quorvane_company_image.png", QSize(360, 72),
                              parent->devicePixelRatioF()));
  logo->setAlignment(Qt::AlignCenter);
  layout->addWidget(logo);
  auto* wordMark = new QLabel(parent);
  wordMark->setObjectName(wordMarkKey);
  wordMark->setPixmap(
      assetPixmap("assets/images/ardenix_text.svg", QSize(200, 40), parent->devicePixelRatioF()));
  wordMark->setAlignment(Qt::AlignCenter);
  layout->addWidget(wordMark);
}

}  // namespace quorvel
