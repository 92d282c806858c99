#include "quorvel/documents/widgets/terms_of_use_screen.h"

namespace quorvel {

QString TermsOfUseScreen::html() {
  using namespace legal;
  const QString site = legal::setting("/links/productWebsite");
  const QString siteLink = getLinkTextSpan(site, site);
  const QString legalMailLink = legal::mailLink(legal::setting("/support/legalEmail"));
  const auto p = [](const QString& s) { return paragraph(body(s)); };
  QString h;
  h += paragraph(heading(QStringLiteral("QUORVEL BELT DRIVE DESIGN TERMS OF USE")));
  h += paragraph(body(QStringLiteral("These terms of use (the ")) + heading("\"Terms\"") +
                 body(QStringLiteral(") govern your use of the Quorvel belt drive design "
                                     "application, the web site ")) +
                 siteLink + body(QStringLiteral(" (together the ")) + heading("\"Service\"") +
                 body(QStringLiteral(") and the catalogues, calculations and reports it provides "
                                     "(the ")) +
                 heading("\"Content\"") +
                 body(QStringLiteral("). \"We\", \"our\" and \"us\" mean the provider of the "
                                     "Service; \"you\" and \"your\" mean the person using it.")));
  h +=
      p(QStringLiteral("By creating an account or using the Service you accept these Terms. We "
                       "may change them; the date below shows the last change, and using the "
                       "Service after a change means you accept the changed Terms."));
  h += p(QStringLiteral("1 WEBSITE OVERVIEW"));
  h +=
      p(QStringLiteral("a. The Service helps you design and check two-pulley belt drives, save "
                       "your projects and download reports. b. You need an account to use it; "
                       "keep your password to yourself and tell us if you think someone else "
                       "uses your account. c. Do not use the Service to harm others, to break "
                       "the law or to get around its security."));
  h += p(QStringLiteral("2 RIGHT TO ACCESS"));
  h +=
      p(QStringLiteral("We give you a personal, revocable right to use the Service for designing "
                       "belt drives. We may suspend access for maintenance or misuse."));
  h += p(QStringLiteral("3. OUR PROPRIETARY RIGHTS"));
  h += paragraph(heading(QStringLiteral(
      "THE SERVICE AND THE CONTENT REMAIN OURS OR OUR LICENSORS'. YOU MAY USE THE REPORTS YOU "
      "CREATE FOR YOUR OWN DRIVES.")));
  h += p(QStringLiteral("4. AVAILABILITY OF PRODUCTS"));
  h +=
      p(QStringLiteral("Belts and pulleys named in the Service may not be available in every "
                       "region or at every time. A result is not an offer to sell."));
  h += p(QStringLiteral("5. DISCLAIMER OF WARRANTIES"));
  h += paragraph(heading(QStringLiteral(
      "CALCULATIONS ARE BASED ON THE INPUTS YOU GIVE AND ON CATALOGUE DATA. THE SERVICE IS "
      "PROVIDED \"AS IS\"; CHECK EVERY DESIGN BEFORE YOU BUILD OR CHANGE A DRIVE.")));
  h += paragraph(body(QStringLiteral("6. ")) +
                 heading(QStringLiteral("LIMITATION OF LIABILITY TO THE EXTENT THE LAW ALLOWS, WE "
                                        "ARE NOT LIABLE FOR INDIRECT OR CONSEQUENTIAL LOSS "
                                        "ARISING FROM THE USE OF THE SERVICE.")));
  h += p(QStringLiteral("7. INDEMNIFICATION"));
  h +=
      p(QStringLiteral("You are responsible for claims that arise from your breach of these "
                       "Terms."));
  h += p(QStringLiteral("8. TERMINATION"));
  h +=
      p(QStringLiteral("You may stop using the Service and delete your account at any time. We "
                       "may end your access if you break these Terms."));
  h += p(QStringLiteral("9. CHANGES TO WEBSITE AND TERMS OF SERVICE."));
  h += paragraph(body(QStringLiteral("We may change the Service and these Terms. The current "
                                     "Terms are always available at ")) +
                 siteLink + body(QStringLiteral(".")));
  h += p(QStringLiteral("10. THIRD PARTY CONTENT AND LINKS"));
  h +=
      p(QStringLiteral("Links to other sites are for your convenience; we are not responsible "
                       "for their content."));
  h += p(QStringLiteral("11. PRIVACY"));
  h += paragraph(
      body(QStringLiteral("How we handle your personal information is explained in "
                          "our privacy notice. To read it ")) +
      getLinkTextSpan(QStringLiteral("\"click here.\""), QStringLiteral("route:privacyNotice")));
  h += p(QStringLiteral("12. COMMUNICATIONS"));
  h +=
      p(QStringLiteral("We send you messages about your account by e-mail, such as verification "
                       "codes and password resets."));
  h += p(QStringLiteral("13. CHOICE OF LAW AND VENUE"));
  h +=
      p(QStringLiteral("These Terms are governed by the law of the place where the provider is "
                       "established, unless the law of your country requires otherwise."));
  h += p(QStringLiteral("14. DISPUTE RESOLUTION"));
  h += paragraph(heading(QStringLiteral(
      "PLEASE CONTACT US FIRST: MOST CONCERNS CAN BE SETTLED WITHOUT A FORMAL PROCEDURE.")));
  h += p(QStringLiteral("15. INTELLECTUAL PROPERTY INFRINGEMENT CLAIMS"));
  h += paragraph(body(QStringLiteral("If you believe that material in the Service infringes your "
                                     "rights, write to ")) +
                 legalMailLink +
                 body(QStringLiteral(". Your notification must include the following:")));
  for (const char* bullet :
       {"the signature of the person authorised to act for the owner of the right;",
        "a description of the work you believe is infringed;",
        "where the material is located in the Service;",
        "your address, telephone number and e-mail address;",
        "a statement that you believe in good faith that the use is not authorised;",
        "a statement, under penalty of perjury, that your notice is accurate and that you are "
        "entitled to act for the owner."}) {
    h += bulletRow(body(QString::fromLatin1(bullet)));
  }
  h += p(QStringLiteral("16. OUR CONTACT INFORMATION"));
  h += paragraph(body(QStringLiteral("Questions about these Terms: write to the provider of the "
                                     "Quorvel application at ")) +
                 legalMailLink + body(QStringLiteral(".")));
  h += paragraph(body(QStringLiteral("Last Updated: ")) +
                 heading(QStringLiteral("September 23, 2024")));
  return h;
}

TermsOfUseScreen::TermsOfUseScreen(LegalLinks links, QWidget* parent)
    : QWidget(parent), _links(std::move(links)) {
  setObjectName(QStringLiteral("terms_of_use_screen"));
  legal::page(this, QStringLiteral("Term Of Use"), html(), true,
              [this](const QUrl& url) { legal::follow(_links, url); });
}

}  // namespace quorvel
