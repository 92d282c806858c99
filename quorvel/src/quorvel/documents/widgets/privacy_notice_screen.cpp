#include "quorvel/documents/widgets/privacy_notice_screen.h"

#include "quorvel/shared/launch_the_url.h"

namespace quorvel {

QString PrivacyNoticeScreen::getContactMailWidget() {
  return legal::mailLink(legal::setting("/support/privacyEmail"));
}

QString PrivacyNoticeScreen::html(const AppLocalizations& t) {
  using namespace legal;
  using K = PrivacyNoticeKey;
  const QString mail = getContactMailWidget();
  const auto section = [&](K key) { return paragraph(heading(t.text(key))); };
  const auto text = [&](K key) { return paragraph(body(t.text(key))); };
  const QString numbers[6] = {t.bulletOne(),  t.bulletTwo(),  t.bulletThree(),
                              t.bulletFour(), t.bulletFive(), t.bulletSix()};
  // A numbered item: the number, its title and its description.
  const auto item = [&](int n, K title, std::optional<K> description) {
    return paragraph(body(numbers[n - 1]) + heading(t.text(title)) + QStringLiteral(" ") +
                     (description ? body(t.text(*description)) : QString()));
  };
  const auto right = [&](K title, K description, const QString& after = {}) {
    return bulletRow(heading(t.text(title)) + QStringLiteral(" ") + body(t.text(description)) +
                     after);
  };
  QString h;
  // Text block one.
  h += paragraph(heading(t.privacyNoticeInfo()));
  h += paragraph(heading(t.troubleAccessInfo()) + QStringLiteral(" ") + mail);
  h += section(K::introduction) + text(K::privacyNoticeIntroduction);
  h += paragraph(body(t.noticeIsSubjectTo()) + QStringLiteral(" ") +
                 link(t.termsOfUseLink(), QStringLiteral("route:termsOfUse")) +
                 QStringLiteral(" ") + body(t.anyCapitalisedTermNotDefined()));
  h += text(K::changesInNotice);
  h += section(K::sourceOfInfo) + text(K::personalInfoCollection);
  h += item(1, K::infoProvidedDirectly, K::infoProvidedDirectlyDescription);
  h += item(2, K::infoFromThirdParties, K::infoFromThirdPartiesDescription);
  h += item(3, K::infoAutomaticallyCollected, K::infoAutomaticallyCollectedDescription);
  h += text(K::infoCombine);
  h += section(K::personalInfoWeCollect) + text(K::personalInfoWeCollectionDescription);
  h += item(1, K::identifiers, K::identifiersDescription);
  h += item(2, K::commercialInfo, K::commercialInfoDescription);
  h += item(3, K::internetActivity, K::internetActivityDescription);
  h += item(4, K::employmentInfo, K::employmentInfoDescription);
  h += text(K::infoSharing);
  h += section(K::useOfInfo) + text(K::useOfInfoDescription);
  h += item(1, K::provideService, K::btwYou);
  h += item(2, K::forInternalPurpose, K::forInternalPurposeDescription);
  h += item(3, K::forLegalPurpose, K::forLegalPurposeDescription);
  h += item(4, K::deIntegratedFormat, K::deIntegratedFormatDescription);
  h += item(5, K::otherPurposes, std::nullopt);
  h += item(6, K::legitimateInterest, K::legitimateInterestDescription);
  h += section(K::whomInfoShare) + text(K::whomInfoSharedDescription);
  h += item(1, K::affairs, K::affairsDescription);
  h += item(2, K::thirdParty, K::thirdPartyDescription);
  h += item(3, K::businessPartners, K::businessPartnersDescription);
  h += item(4, K::forSecurityPurpose, K::forSecurityPurposeDescription);
  h += item(5, K::tansactionPurpose, K::tansactionPurposeDescription);
  h += text(K::anaonymizeInfo);
  h += section(K::yourRights) + text(K::yourRightsDescription);
  // Rights list one.
  h += right(K::rightOfInfo, K::rightOfInfoDescription);
  h += right(K::rightToRevoke, K::rightToRevokeDescription, QStringLiteral(" ") + mail);
  h += right(K::rightOfAccess, K::rightOfAccessDescription);
  h += right(K::rightToCorrect, K::rightToCorrectDescription);
  h += right(K::rightToDeletion, K::rightToDeletionDescription);
  h += right(K::rightToRestrictProcessing, K::rightToRestrictProcessingDescription);
  h += right(K::rightToDataPortablility, K::rightToDataPortablilityDescription);
  h += right(K::rightToObject, K::rightToObjectDescription);
  h += right(K::rightToComplain, K::rightToComplainDescription);
  // Text block two.
  h += text(K::exerciseYourRights);
  h += section(K::dataStorage) + text(K::storeYourPersonalInformation) +
       text(K::maintainReasonableSecurity) + text(K::personalInformationRetained);
  h += section(K::childrensPrivacy) + text(K::childrensPrivacyDescription);
  h += section(K::automatedDataCollection) + text(K::automatedDataCollectionDescription);
  h += section(K::externalLinks) + text(K::externalLinksDescription);
  h += section(K::contactInformations) + text(K::contactInformationDescription);
  h += paragraph(QStringLiteral("<a href='webform' style='color:#4D4D4D;text-decoration:underline;"
                                "'>%1</a>")
                     .arg(t.webForm().toHtmlEscaped()));
  h += paragraph(body(t.email()) + QStringLiteral(" ") + mail);
  h += text(K::phone) + text(K::optOut);
  h += section(K::supplementforCaliforniaUsers) + paragraph(heading(t.californiaResidents()));
  h += text(K::cliforniaConsumerPrivacyAct) + text(K::discloseOfInfo);
  h += paragraph(highlight(t.restrictionForSellData()));
  h += section(K::rights);
  h += paragraph(body(t.ccpaRights()) + QStringLiteral(" ") + mail);
  h += text(K::callNumber);
  // Rights list two.
  h += right(K::rightToKnow, K::rightToKnowDescription);
  h += right(K::rightToDelete, K::rightToDeleteDescription);
  h += right(K::rightToCorrection, K::rightToCorrectionDescription);
  // Text block three.
  h += text(K::noDiscrimination) + text(K::verification) + text(K::authorizedAgents) +
       text(K::timing);
  h += section(K::supplementforCanadianUsers) + text(K::storeYourPersonalInformationOutside);
  h += paragraph(body(t.youMayContact()) + QStringLiteral(" ") + mail);
  h += text(K::writtenInformation);
  h +=
      paragraph(body(t.noticeLastUpdated()) + QStringLiteral(" ") + highlight(t.lastUpdatedDate()));
  return h;
}

PrivacyNoticeScreen::PrivacyNoticeScreen(const AppLocalizations& texts, LegalLinks links,
                                         QWidget* parent)
    : QWidget(parent), _links(std::move(links)) {
  setObjectName(QStringLiteral("privacy_notice_screen"));
  legal::page(this, texts.privacyNotice(), html(texts), true, [this](const QUrl& url) {
    if (url.toString() == QLatin1String("webform")) {
      if (_links.channels) {
        launchTheUrl(*_links.channels, legal::setting("/links/privacyRequestForm"));
      }
      return;
    }
    legal::follow(_links, url);
  });
}

}  // namespace quorvel
