#include "quorvel/shell/widgets/footers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

constexpr const char* kCompanyImage = "assets/images/quorvane_company_image.png";
constexpr const char* kWordMark = "assets/images/ardenix_text.svg";

struct LegalLink {
  const char* text;
  const char* footerKey;
  const char* loginFooterKey;  // null: not in the sign-in footer
  const char* screenView;
  Routes route;
};

constexpr LegalLink kLinks[] = {
    {"Terms of Use", "terms_of_use", "termsOfUseLabel", "terms_of_use_screen", Routes::termsOfUse},
    {"Privacy Notice", "privacyNotice", "privacyNoticeLabel", "privacy_notice_screen",
     Routes::privacyNotice},
    {"Cookie Policy", "cookie_policy", nullptr, "cookie_policy_screen", Routes::cookiePolicy},
};

// A white text link: logs the screen view first, then goes to the page.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const LegalLink& link, const ShellContext& shell, int pixelSize, QWidget* parent)
      : QLabel(link.text, parent), _link(link), _shell(shell) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("color: white; background: transparent;");
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    setFont(font);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // A click is a press and a release on the link: a press let go elsewhere goes nowhere.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    _shell.logScreenView(_link.screenView);
    if (_shell.router) goToRoute(*_shell.router, _link.route);
  }

 private:
  LegalLink _link;
  ShellContext _shell;
};

QFrame* verticalRule(QWidget* parent, const QColor& color, int height) {
  auto* rule = new QFrame(parent);
  rule->setFixedSize(1, height);
  rule->setStyleSheet(QString("background: %1;").arg(color.name()));
  return rule;
}

QLabel* picture(QWidget* parent, const char* key, const char* name, QSize size) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(assetPixmap(key, size, parent->devicePixelRatioF()));
  label->setFixedSize(size);
  return label;
}

void paintBar(QWidget* widget) {
  const ControlTheme theme = ControlTheme::of(widget);
  QPainter painter(widget);
  painter.fillRect(widget->rect(), theme.scheme.surface);
  painter.fillRect(QRect(0, 0, widget->width(), 1), theme.scheme.primary);
}

}  // namespace

ArdenixFooter::ArdenixFooter(const ShellContext& shell, QWidget* parent) : QWidget(parent) {
  setObjectName("ardenix_footer");
  const ControlTheme theme = ControlTheme::of(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 1, 16, 0);
  _companyImage = picture(this, kCompanyImage, "quorvane_footer_image", QSize(120, 24));
  _wordMark = picture(this, kWordMark, "ardenix_footer_image", QSize(120, 24));
  row->addWidget(_companyImage);
  row->addWidget(verticalRule(this, theme.scheme.secondary, 20));
  row->addWidget(_wordMark);
  row->addStretch(1);
  bool first = true;
  for (const LegalLink& link : kLinks) {
    if (!first) row->addWidget(verticalRule(this, theme.scheme.secondary, 16));
    first = false;
    auto* label = new LinkLabel(link, shell, 13, this);
    label->setObjectName(link.footerKey);
    row->addWidget(label);
  }
  setMinimumHeight(28);
}

void ArdenixFooter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The marks are 3 % of the window height tall.
  const int windowHeight = window() ? window()->height() : height();
  const int markHeight = std::max(12, windowHeight * 3 / 100);
  const QSize size(markHeight * 5, markHeight);
  _companyImage->setFixedSize(size);
  _companyImage->setPixmap(assetPixmap(kCompanyImage, size, devicePixelRatioF()));
  _wordMark->setFixedSize(size);
  _wordMark->setPixmap(assetPixmap(kWordMark, size, devicePixelRatioF()));
}

void ArdenixFooter::paintEvent(QPaintEvent*) {
  paintBar(this);
}

LoginFooter::LoginFooter(const ShellContext& shell, QWidget* parent) : QWidget(parent) {
  setObjectName("ardenix_footer");
  const ControlTheme theme = ControlTheme::of(this);
  _marks = new QWidget(this);
  auto* marks = new QHBoxLayout(_marks);
  marks->setContentsMargins(0, 0, 0, 0);
  marks->addWidget(picture(_marks, kCompanyImage, "quorvane_footer_image", QSize(130, 30)));
  marks->addWidget(picture(_marks, kWordMark, "ardenix_footer_image", QSize(120, 30)));
  _links = new QWidget(this);
  auto* links = new QHBoxLayout(_links);
  links->setContentsMargins(0, 0, 0, 0);
  bool first = true;
  for (const LegalLink& link : kLinks) {
    if (link.loginFooterKey == nullptr) continue;
    if (!first) links->addWidget(verticalRule(_links, theme.scheme.secondary, 16));
    first = false;
    auto* label = new LinkLabel(link, shell, 14, _links);
    label->setObjectName(link.loginFooterKey);
    links->addWidget(label);
  }
  _row = new QBoxLayout(QBoxLayout::LeftToRight, this);
  _row->setContentsMargins(16, 8, 16, 8);
  _row->addWidget(_marks);
  _row->addStretch(1);
  _row->addWidget(_links);
  if (shell.layout) {
    arrange(shell.layout->state());
    shell.layout->listen(this, [this](const LayoutState& state) { arrange(state); });
  }
}

void LoginFooter::arrange(const LayoutState& state) {
  _stacked = !state.isLargeScreen && !state.isExtraLargeScreen;
  _row->setDirection(_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  _row->setAlignment(_marks, _stacked ? Qt::AlignHCenter : Qt::AlignLeft);
  _row->setAlignment(_links, _stacked ? Qt::AlignHCenter : Qt::AlignRight);
}

void LoginFooter::paintEvent(QPaintEvent*) {
  paintBar(this);
}

}  // namespace quorvel
