// The terms of use of this application, with links to the product web site, the privacy
// notice and the legal contact address.
#pragma once

#include "quorvel/documents/widgets/legal_page.h"

namespace quorvel {

class TermsOfUseScreen : public QWidget {
 public:
  explicit TermsOfUseScreen(LegalLinks links, QWidget* parent = nullptr);
  static QString html();
  // A link span of `text` whose click is handled as `href`.
  static QString getLinkTextSpan(const QString& text, const QString& href) {
    return legal::link(text, href);
  }

 private:
  LegalLinks _links;
};

}  // namespace quorvel
