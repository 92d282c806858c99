#include "quorvel/localization/app_localizations.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quorvel/shared/settings/app_settings.h"

namespace quorvel {
namespace {

std::vector<PrivacyNoticeKey> allKeys() {
  std::vector<PrivacyNoticeKey> keys;
  for (int i = 0; i < kPrivacyNoticeKeyCount; ++i) keys.push_back(static_cast<PrivacyNoticeKey>(i));
  return keys;
}

TEST(AppLocalizations, EnglishHasAllTheNoticesTextsAndGermanRepeatsThem) {
  ASSERT_EQ(kPrivacyNoticeKeyCount, 123);
  const AppLocalizationsEn en;
  const AppLocalizationsDe de;
  std::set<std::string> names;
  for (PrivacyNoticeKey key : allKeys()) {
    const std::string name = privacyNoticeKeyName(key);
    names.insert(name);
    EXPECT_FALSE(en.text(key).isEmpty()) << name;
    EXPECT_FALSE(en.text(key).contains(QLatin1String("%1"))) << name;
    EXPECT_EQ(de.text(key), en.text(key)) << name;
  }
  EXPECT_EQ(names.size(), 123u);
  EXPECT_EQ(en.settings(), "Settings");
  EXPECT_EQ(de.settings(), "Einstellungen");
  EXPECT_EQ(en.localeName(), "en");
  EXPECT_EQ(de.localeName(), "de");
}

TEST(AppLocalizations, TextsTheNoticeScreenJoinsKeepTheirFixedForm) {
  const AppLocalizationsEn en;
  EXPECT_EQ(en.privacyNotice(), "Quorvel Privacy Notice (“Notice”)");
  EXPECT_EQ(en.webForm(), "WEBFORM\n");
  EXPECT_EQ(en.bullet(), "• ");
  EXPECT_EQ(en.bulletOne(), "1. ");
  EXPECT_EQ(en.bulletSix(), "6. ");
  // Section headings stand on a line of their own.
  for (const QString& heading :
       {en.introduction(), en.sourceOfInfo(), en.personalInfoWeCollect(), en.useOfInfo(),
        en.whomInfoShare(), en.yourRights(), en.dataStorage(), en.childrensPrivacy(),
        en.automatedDataCollection(), en.externalLinks(), en.contactInformations(),
        en.supplementforCaliforniaUsers(), en.supplementforCanadianUsers(), en.rights()}) {
    EXPECT_TRUE(heading.endsWith('\n')) << heading.toStdString();
  }
  // The phone line quotes the support number from the settings.
  const QString phone = QString::fromStdString(AppSettings::text("/support/privacyPhone"));
  EXPECT_TRUE(en.phone().contains(phone));
  EXPECT_TRUE(en.callNumber().contains(phone));
}

TEST(AppLocalizationsDelegate, SupportsEnglishAndGermanOnly) {
  const AppLocalizationsDelegate delegate;
  const struct {
    const char* locale;
    bool supported;
  } cases[] = {{"en", true},  {"de", true},     {"en-US", true}, {"de_DE", true}, {"EN", true},
               {"fr", false}, {"fr-CA", false}, {"", false},     {"iw", false},   {"end", false}};
  for (const auto& c : cases) EXPECT_EQ(delegate.isSupported(c.locale), c.supported) << c.locale;
  EXPECT_FALSE(delegate.shouldReload(AppLocalizationsDelegate()));
  EXPECT_EQ(AppLocalizationsDelegate::supportedLocales(), (QStringList{"en", "de"}));
}

TEST(AppLocalizationsDelegate, DeprecatedLanguageCodesAreReplaced) {
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {{"in", "id"}, {"iw-IL", "he"}, {"ji", "yi"},
               {"jw", "jv"}, {"mo", "ro"},    {"de-AT", "de"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AppLocalizationsDelegate::languageCode(c.locale), c.code) << c.locale;
  }
}

TEST(AppLocalizationsDelegate, LoadsTheSetOfTheLanguageAndRefusesOthersByName) {
  const AppLocalizationsDelegate delegate;
  EXPECT_EQ(delegate.load("de-CH")->settings(), "Einstellungen");
  EXPECT_EQ(lookupAppLocalizations("en-GB")->localeName(), "en");
  try {
    lookupAppLocalizations("fr-FR");
    FAIL() << "French was loaded";
  } catch (const UnsupportedLocaleError& e) {
    EXPECT_NE(std::string(e.what()).find("fr-FR"), std::string::npos);
  }
  // Whatever the system prefers, the application shows English.
  EXPECT_EQ(AppLocalizationsDelegate::resolveLocale({"de-DE"}), "en");
  EXPECT_EQ(AppLocalizationsDelegate::resolveLocale({"fr-FR", "de"}), "en");
}

TEST(AppLocalizations, OfFindsTheNearestScopeAndFailsOutsideOne) {
  QObject root;
  QObject middle(&root);
  QObject screen(&middle);
  QObject outside;
  installLocalizationScope(&root, std::make_shared<AppLocalizationsEn>());
  EXPECT_EQ(AppLocalizations::of(&screen).localeName(), "en");
  installLocalizationScope(&middle, std::make_shared<AppLocalizationsDe>());
  EXPECT_EQ(AppLocalizations::of(&screen).localeName(), "de");
  EXPECT_EQ(AppLocalizations::of(&root).localeName(), "en");
  EXPECT_THROW(AppLocalizations::of(&outside), std::logic_error);
}

}  // namespace
}  // namespace quorvel
