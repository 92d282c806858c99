#include "quorvel/documents/widgets/cookie_policy_screen.h"

#include "quorvel/documents/widgets/legal_page.h"

namespace quorvel {

QString CookiePolicyScreen::text() {
  return QStringLiteral(
      "Quorvel uses cookies, analytics tools and similar means. The desktop application keeps "
      "your session and settings in its own local storage; the cookies and entries it cannot "
      "work without, such as those that keep you signed in, are set without asking for "
      "consent. All other cookies, such as those for marketing and for measuring performance, "
      "are optional and are set only when you accept them. Choosing \"Accept All\" accepts all "
      "optional cookies; \"Settings\" explains each kind and lets you choose. You can revoke "
      "your acceptance at any time in the cookie settings, and you can refuse or delete "
      "cookies in your browser's settings for our web site; the application then keeps "
      "working with the necessary cookies only.");
}

CookiePolicyScreen::CookiePolicyScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("cookie_policy_screen"));
  legal::page(this, QStringLiteral("Cookie Policy"), text().toHtmlEscaped(), false, {});
}

}  // namespace quorvel
