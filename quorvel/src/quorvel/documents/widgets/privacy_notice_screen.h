// The privacy notice, assembled from the localisation texts with its links to the contact
// address, the terms of use and the request web form.
#pragma once

#include "quorvel/documents/widgets/legal_page.h"
#include "quorvel/localization/app_localizations.h"

namespace quorvel {

class PrivacyNoticeScreen : public QWidget {
 public:
  PrivacyNoticeScreen(const AppLocalizations& texts, LegalLinks links, QWidget* parent = nullptr);
  // The notice's rich text.
  static QString html(const AppLocalizations& texts);
  // The privacy contact address as a mail link.
  static QString getContactMailWidget();

 private:
  LegalLinks _links;
};

}  // namespace quorvel
