// The texts of the privacy notice (123 named entries) and the cookie-consent dialog's settings
// label, in English and German. The application always resolves to English; the German set
// holds the English texts except for the settings label.
#pragma once

#include <memory>
#include <stdexcept>

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

// Every privacy-notice key, in the order of the notice's sections.
// clang-format off
#define QV_PRIVACY_NOTICE_KEYS(X) \
  X(privacyNotice)\
  X(noticeLastUpdated)\
  X(lastUpdatedDate)\
  X(privacyNoticeInfo)\
  X(introduction)\
  X(privacyNoticeIntroduction)\
  X(noticeIsSubjectTo)\
  X(termsOfUseLink)\
  X(anyCapitalisedTermNotDefined)\
  X(btwYou)\
  X(sourceOfInfo)\
  X(personalInfoCollection)\
  X(infoProvidedDirectly)\
  X(infoProvidedDirectlyDescription)\
  X(infoFromThirdParties)\
  X(infoFromThirdPartiesDescription)\
  X(infoAutomaticallyCollected)\
  X(infoAutomaticallyCollectedDescription)\
  X(infoCombine)\
  X(personalInfoWeCollect)\
  X(personalInfoWeCollectionDescription)\
  X(identifiers)\
  X(identifiersDescription)\
  X(commercialInfo)\
  X(commercialInfoDescription)\
  X(internetActivity)\
  X(internetActivityDescription)\
  X(employmentInfo)\
  X(employmentInfoDescription)\
  X(useOfInfo)\
  X(useOfInfoDescription)\
  X(provideService)\
  X(forInternalPurpose)\
  X(forInternalPurposeDescription)\
  X(forLegalPurpose)\
  X(forLegalPurposeDescription)\
  X(deIntegratedFormat)\
  X(deIntegratedFormatDescription)\
  X(legitimateInterest)\
  X(legitimateInterestDescription)\
  X(otherPurposes)\
  X(whomInfoShare)\
  X(whomInfoSharedDescription)\
  X(infoSharing)\
  X(affairs)\
  X(affairsDescription)\
  X(thirdParty)\
  X(thirdPartyDescription)\
  X(businessPartners)\
  X(businessPartnersDescription)\
  X(forSecurityPurpose)\
  X(forSecurityPurposeDescription)\
  X(tansactionPurpose)\
  X(tansactionPurposeDescription)\
  X(anaonymizeInfo)\
  X(yourRights)\
  X(yourRightsDescription)\
  X(rightOfInfo)\
  X(rightOfInfoDescription)\
  X(rightOfAccess)\
  X(rightOfAccessDescription)\
  X(rightToCorrect)\
  X(rightToCorrectDescription)\
  X(rightToDeletion)\
  X(rightToDeletionDescription)\
  X(rightToRestrictProcessing)\
  X(rightToRestrictProcessingDescription)\
  X(rightToDataPortablility)\
  X(rightToDataPortablilityDescription)\
  X(rightToObject)\
  X(rightToObjectDescription)\
  X(rightToComplain)\
  X(rightToComplainDescription)\
  X(rightToRevoke)\
  X(rightToRevokeDescription)\
  X(exerciseYourRights)\
  X(changesInNotice)\
  X(optOut)\
  X(dataStorage)\
  X(maintainReasonableSecurity)\
  X(storeYourPersonalInformation)\
  X(personalInformationRetained)\
  X(childrensPrivacy)\
  X(childrensPrivacyDescription)\
  X(automatedDataCollection)\
  X(automatedDataCollectionDescription)\
  X(externalLinks)\
  X(externalLinksDescription)\
  X(contactInformations)\
  X(contactInformationDescription)\
  X(webForm)\
  X(email)\
  X(phone)\
  X(troubleAccessInfo)\
  X(supplementforCaliforniaUsers)\
  X(californiaResidents)\
  X(cliforniaConsumerPrivacyAct)\
  X(discloseOfInfo)\
  X(restrictionForSellData)\
  X(rights)\
  X(ccpaRights)\
  X(bulletOne)\
  X(bulletTwo)\
  X(bulletThree)\
  X(bulletFour)\
  X(bulletFive)\
  X(bulletSix)\
  X(rightToKnow)\
  X(rightToKnowDescription)\
  X(rightToDelete)\
  X(rightToDeleteDescription)\
  X(rightToCorrection)\
  X(rightToCorrectionDescription)\
  X(noDiscrimination)\
  X(authorizedAgents)\
  X(verification)\
  X(timing)\
  X(callNumber)\
  X(supplementforCanadianUsers)\
  X(storeYourPersonalInformationOutside)\
  X(youMayContact)\
  X(writtenInformation)\
  X(bullet)
// clang-format on

enum class PrivacyNoticeKey {
#define QV_ENUM_ENTRY(name) name,
  QV_PRIVACY_NOTICE_KEYS(QV_ENUM_ENTRY)
#undef QV_ENUM_ENTRY
};

inline constexpr int kPrivacyNoticeKeyCount = 0
#define QV_COUNT_ENTRY(name) +1
    QV_PRIVACY_NOTICE_KEYS(QV_COUNT_ENTRY)
#undef QV_COUNT_ENTRY
    ;

// The name of a key as the texts know it ("privacyNotice").
const char* privacyNoticeKeyName(PrivacyNoticeKey key);

class AppLocalizations {
 public:
  explicit AppLocalizations(QString localeName) : _localeName(std::move(localeName)) {}
  virtual ~AppLocalizations() = default;

  const QString& localeName() const { return _localeName; }

  virtual QString text(PrivacyNoticeKey key) const = 0;
  // The label of the cookie-consent dialog's settings button.
  virtual QString settings() const = 0;

#define QV_GETTER(name)                  \
  QString name() const {                 \
    return text(PrivacyNoticeKey::name); \
  }
  QV_PRIVACY_NOTICE_KEYS(QV_GETTER)
#undef QV_GETTER

  // The text set of the nearest localisation scope of `context` (the object itself or one of
  // its ancestors). Throws std::logic_error when there is none: a screen outside the scope
  // fails to build.
  static const AppLocalizations& of(const QObject* context);

 private:
  QString _localeName;
};

class AppLocalizationsEn : public AppLocalizations {
 public:
  // The support phone number the texts quote comes from the settings.
  explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"));
  QString text(PrivacyNoticeKey key) const override;
  QString settings() const override;

 private:
  QString _phone;
};

// German: the English texts, key for key, but for the settings label.
class AppLocalizationsDe : public AppLocalizations {
 public:
  explicit AppLocalizationsDe(QString localeName = QStringLiteral("de"));
  QString text(PrivacyNoticeKey key) const override;
  QString settings() const override;

 private:
  AppLocalizationsEn _english;
};

// Makes `localizations` the scope of `root` and everything below it, for the life of `root`.
void installLocalizationScope(QObject* root, std::shared_ptr<const AppLocalizations> localizations);

// Thrown for a locale the application has no texts for.
class UnsupportedLocaleError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The text set of a locale tag ("en", "de-DE", "en_US"); throws UnsupportedLocaleError for any
// other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale);

class AppLocalizationsDelegate {
 public:
  // "en", "de" in this order.
  static QStringList supportedLocales();
  // The language code of a tag, lower case, with deprecated codes replaced ("iw" -> "he").
  static QString languageCode(const QString& locale);
  bool isSupported(const QString& locale) const;
  std::unique_ptr<AppLocalizations> load(const QString& locale) const;
  // A new delegate never causes the texts to be loaded again.
  bool shouldReload(const AppLocalizationsDelegate& /*old*/) const { return false; }
  // The application's texts are English whatever the system asks for.
  static QString resolveLocale(const QStringList& /*preferred*/) { return QStringLiteral("en"); }
};

}  // namespace quorvel
