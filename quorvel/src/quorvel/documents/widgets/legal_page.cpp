#include "quorvel/documents/widgets/legal_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "quorvel/shared/launch_the_url.h"
#include "quorvel/shared/settings/app_settings.h"

namespace quorvel::legal {

QString heading(const QString& text) {
  return QStringLiteral("<span style='font-weight:600;color:#1D1B20;'>%1</span>")
      .arg(text.toHtmlEscaped());
}
QString body(const QString& text) {
  return QStringLiteral("<span style='color:#4D4D4D;'>%1</span>").arg(text.toHtmlEscaped());
}
QString highlight(const QString& text) {
  return QStringLiteral("<span style='font-weight:600;color:#FF2D37;'>%1</span>")
      .arg(text.toHtmlEscaped());
}
QString link(const QString& text, const QString& href) {
  return QStringLiteral("<a href='%1' style='color:#FFA500;text-decoration:underline;'>%2</a>")
      .arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}
QString mailLink(const QString& address) {
  return link(address, QStringLiteral("mailto:") + address);
}
QString paragraph(const QString& html) {
  return QStringLiteral("<p style='margin:0 0 10px 0;'>%1</p>").arg(html);
}
QString bulletRow(const QString& html) {
  return QStringLiteral(
             "<table style='margin:0 0 6px 12px;'><tr><td valign='top'>%1</td>"
             "<td>%2</td></tr></table>")
      .arg(heading(QStringLiteral("\u2022 ")), html);
}

QString setting(const char* pointer) {
  try {
    return QString::fromStdString(AppSettings::text(pointer));
  } catch (const std::exception&) {
    return {};
  }
}

QWidget* page(QWidget* owner, const QString& title, const QString& html, bool selectable,
              const std::function<void(const QUrl&)>& onLink) {
  owner->setAttribute(Qt::WA_StyledBackground);
  owner->setStyleSheet(QStringLiteral("#%1{background:#F5F5F5;}").arg(owner->objectName()));
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* bar = new QLabel(title, owner);
  bar->setObjectName(QStringLiteral("legal_title"));
  bar->setStyleSheet(
      QStringLiteral("background:white;font-size:22px;font-weight:700;padding:14px 20px;"));
  column->addWidget(bar);
  QWidget* content = nullptr;
  const QString styled = QStringLiteral("<div style='font-size:14px;'>%1</div>").arg(html);
  if (selectable) {
    auto* browser = new QTextBrowser(owner);
    browser->setObjectName(QStringLiteral("legal_text"));
    browser->setOpenLinks(false);
    browser->setHtml(styled);
    browser->setStyleSheet(
        QStringLiteral("QTextBrowser{background:white;border:1px solid #CAC4D0;padding:16px;}"));
    QObject::connect(browser, &QTextBrowser::anchorClicked, owner, onLink);
    content = browser;
  } else {
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* label = new QLabel(styled, scroll);
    label->setObjectName(QStringLiteral("legal_text"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(
        QStringLiteral("QLabel{background:white;border:1px solid #CAC4D0;padding:16px;"
                       "color:#4D4D4D;}"));
    scroll->setWidget(label);
    content = scroll;
  }
  auto* inset = new QVBoxLayout();
  inset->setContentsMargins(16, 0, 16, 16);
  inset->addWidget(content, 1);
  column->addLayout(inset, 1);
  return content;
}

void follow(const LegalLinks& links, const QUrl& url) {
  if (url.scheme() == QLatin1String("route")) {
    const QString route = url.path();
    if (links.logScreenView) {
      links.logScreenView(route == QLatin1String("termsOfUse")
                              ? QStringLiteral("terms_of_use_screen")
                              : QStringLiteral("privacy_notice_screen"));
    }
    if (links.pushRoute) links.pushRoute(route);
    return;
  }
  if (!links.channels) return;
  if (url.scheme() == QLatin1String("mailto")) {
    mailTo(*links.channels, {url.path()});
  } else {
    launchTheUrl(*links.channels, url.toString());
  }
}

}  // namespace quorvel::legal
