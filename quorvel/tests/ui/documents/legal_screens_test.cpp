// The legal pages: the privacy notice built from the localisation texts in its order, the
// links of both selectable pages, and the cookie policy's plain text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBrowser>

#include "quorvel/documents/widgets/cookie_policy_screen.h"
#include "quorvel/documents/widgets/privacy_notice_screen.h"
#include "quorvel/documents/widgets/terms_of_use_screen.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

struct Recorder {
  QStringList routes, views;
  LegalLinks links() {
    LegalLinks l;
    l.pushRoute = [this](const QString& r) { routes << r; };
    l.logScreenView = [this](const QString& v) { views << v; };
    return l;
  }
};

TEST(LegalScreens, PrivacyNoticeFollowsTheTextsInOrderAndCrossLinksPushAndLog) {
  const AppLocalizationsEn texts;
  Recorder recorder;
  PrivacyNoticeScreen screen(texts, recorder.links());
  screen.resize(1100, 800);
  testing::showAndSettle(&screen);
  EXPECT_EQ(testing::findByName<QLabel>(&screen, "legal_title")->text(), texts.privacyNotice());
  auto* browser = testing::findByName<QTextBrowser>(&screen, "legal_text");
  const QString plain = browser->toPlainText();
  // Section headings in the notice's order, the date last.
  int at = 0;
  for (const QString& part :
       {texts.introduction(), texts.sourceOfInfo(), texts.yourRights(), texts.rightToComplain(),
        texts.dataStorage(), texts.supplementforCaliforniaUsers(), texts.rightToCorrection(),
        texts.supplementforCanadianUsers(), texts.lastUpdatedDate()}) {
    const int next = plain.indexOf(part.trimmed(), at);
    EXPECT_GE(next, at) << part.toStdString();
    at = std::max(at, next);
  }
  const QString html = PrivacyNoticeScreen::html(texts);
  EXPECT_EQ(html.count("mailto:privacy@quorvel.example"), 5);
  EXPECT_TRUE(browser->textInteractionFlags() & Qt::TextSelectableByMouse);
  emit browser->anchorClicked(QUrl("route:termsOfUse"));
  EXPECT_EQ(recorder.routes, QStringList{"termsOfUse"});
  EXPECT_EQ(recorder.views, QStringList{"terms_of_use_screen"});
  testing::grabToPng(&screen, testing::grabFolder() + "/privacy_notice.png");
}

TEST(LegalScreens, TermsOfUseLinksAndTitle) {
  Recorder recorder;
  TermsOfUseScreen screen(recorder.links());
  screen.resize(1100, 800);
  testing::showAndSettle(&screen);
  EXPECT_EQ(testing::findByName<QLabel>(&screen, "legal_title")->text(), "Term Of Use");
  const QString html = TermsOfUseScreen::html();
  EXPECT_EQ(html.count("href='https://quorvel.example/'"), 2);
  EXPECT_EQ(html.count("href='mailto:legal@quorvel.example'"), 2);
  EXPECT_TRUE(html.contains("&quot;click here.&quot;"));
  emit testing::findByName<QTextBrowser>(&screen, "legal_text")
      ->anchorClicked(QUrl("route:privacyNotice"));
  EXPECT_EQ(recorder.routes, QStringList{"privacyNotice"});
  EXPECT_EQ(recorder.views, QStringList{"privacy_notice_screen"});
  testing::grabToPng(&screen, testing::grabFolder() + "/terms_of_use.png");
}

TEST(LegalScreens, CookiePolicyIsOneParagraphThatCannotBeSelected) {
  CookiePolicyScreen screen;
  screen.resize(900, 300);
  testing::showAndSettle(&screen);
  auto* text = testing::findByName<QLabel>(&screen, "legal_text");
  EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_TRUE(text->text().contains("Accept All"));
  testing::grabToPng(&screen, testing::grabFolder() + "/cookie_policy.png");
}

}  // namespace
}  // namespace quorvel
