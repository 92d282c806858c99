#include "quorvel/cookie_consent/widgets/cookie_consent_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "quorvel/localization/app_localizations.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/custom_switch.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

using ConsentKind = CookieConsentState::Kind;

namespace {
// The settings label of the nearest localisation scope; English where there is none.
QString settingsLabel(const QObject* context) {
  try {
    return AppLocalizations::of(context).settings();
  } catch (const std::logic_error&) {
    return AppLocalizationsEn().settings();
  }
}
}  // namespace

const char* const CookieConsentDialog::kNotice =
    "We use cookies and similar technologies. Cookies that are necessary for this application "
    "to work are set without your consent. Performance and marketing cookies are only set with "
    "your consent. By clicking \"Accept All\", you consent to the use of performance and "
    "marketing cookies and to the transfer of your personal data to third countries outside the "
    "European Union, such as the United States, whose level of data protection may not be "
    "comparable to that of the European Union; in particular, authorities there may be able to "
    "access your data without effective legal remedies. You can revoke your consent at any time "
    "with effect for the future in the cookie settings; data collected before the revocation "
    "may still be processed. You can also choose which cookies to allow in the settings. More "
    "information on the cookies we use and on how we process your personal data is in the "
    "settings and in our Privacy Policy.";

CookieConsentDialog::CookieConsentDialog(CookieConsentCubit& cubit,
                                         std::function<void()> onConsentGiven, QWidget* parent)
    : AccountDialog(parent, 800, 0), _cubit(cubit), _onConsentGiven(std::move(onConsentGiven)) {
  setObjectName("cookie_consent_dialog");
  QVBoxLayout* column = cardLayout();
  column->setSpacing(0);
  auto* titleBar = new QFrame(card());
  titleBar->setObjectName("cookie_title_bar");
  const QColor primary = velmora::velmoraUIThemeLight().colorScheme.primary;
  titleBar->setStyleSheet(QString("QFrame#cookie_title_bar { background: %1; border: none; "
                                  "border-top-left-radius: 12px; border-top-right-radius: 12px; }")
                              .arg(primary.name()));
  auto* titleLayout = new QVBoxLayout(titleBar);
  titleLayout->setContentsMargins(24, 14, 24, 14);
  auto* title = accountText("Consent to Cookies & Data Processing", 18, Qt::black, titleBar, true);
  title->setObjectName("cookie_consent_title");
  titleLayout->addWidget(title);
  column->addWidget(titleBar);

  auto* body = new QWidget(card());
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(24, 20, 24, 24);
  bodyLayout->setSpacing(16);
  auto* notice = accountText(kNotice, 13, Qt::black, body);
  notice->setObjectName("cookie_consent_notice");
  bodyLayout->addWidget(notice);

  auto* buttons = new QHBoxLayout();
  auto* accept = new CustomElevatedButton("Accept All", body);
  accept->setObjectName("accept_all_button");
  setPrimaryAction(accept);
  accept->setMinimumWidth(160);
  CookieConsentCubit* holder = &_cubit;
  accept->setOnPressed([holder] { holder->createCookies(true, true, true); });
  buttons->addWidget(accept);
  _settingsButton = new CustomOutlinedButton(settingsLabel(this), body);
  _settingsButton->setObjectName("settings_button");
  _settingsButton->setMinimumWidth(160);
  _settingsButton->setOnPressed([holder] {
    const CookieConsentState& s = holder->state();
    if (s.isSettingsDisplayed) {
      holder->createCookies(s.isGoogleAnalyticsEnabled, s.isGoogleGeneralEnabled,
                            s.isGoogleTagMangerEnabled);
    } else {
      holder->showCookieSettings();
    }
  });
  buttons->addWidget(_settingsButton);
  buttons->addStretch(1);
  bodyLayout->addLayout(buttons);

  _settings = new QWidget(body);
  _settings->setObjectName("cookie_settings");
  auto* settingsLayout = new QVBoxLayout(_settings);
  settingsLayout->setContentsMargins(0, 0, 0, 0);
  settingsLayout->setSpacing(0);
  const CookieConsentState& s = _cubit.state();
  settingsLayout->addWidget(optionRow(
      "Google Analytics", "google_analytics_switch", s.isGoogleAnalyticsEnabled,
      [holder](bool on) { holder->toggleGoogleAnalyticsSelection(on); }, _settings, &_analytics));
  settingsLayout->addWidget(optionRow(
      "Google Tag Manager", "google_tag_manager_switch", s.isGoogleTagMangerEnabled,
      [holder](bool on) { holder->toggleGoogleTagManagerSelection(on); }, _settings, &_tagManager));
  settingsLayout->addWidget(optionRow(
      "Google General", "google_general_switch", s.isGoogleGeneralEnabled,
      [holder](bool on) { holder->toggleGoogleGeneralSelection(on); }, _settings, &_general));
  bodyLayout->addWidget(_settings);
  column->addWidget(body);

  consumeState(
      _cubit, this,
      [this](const CookieConsentState& state) {
        if (!state.is(ConsentKind::CookieConsentCreatedState)) return;
        auto onConsentGiven = _onConsentGiven;
        close();
        if (onConsentGiven) onConsentGiven();
      },
      [this](const CookieConsentState& state) { build(state); });
}

QWidget* CookieConsentDialog::optionRow(const QString& label, const QString& key, bool on,
                                        std::function<void(bool)> onChanged, QWidget* parent,
                                        CustomSwitch** out) {
  auto* row = new QFrame(parent);
  row->setObjectName("cookie_option_row");
  row->setStyleSheet("QFrame#cookie_option_row { border: none; border-top: 1px solid #e0e0e0; }");
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 10, 4, 10);
  auto* icon = new QLabel(row);
  icon->setPixmap(assetPixmap("assets/images/google_icon.png", QSize(16, 16), devicePixelRatioF()));
  icon->setFixedSize(16, 16);
  layout->addWidget(icon);
  layout->addWidget(accountText(label, 14, Qt::black, row));
  layout->addStretch(1);
  auto* toggle = new CustomSwitch(on, row);
  toggle->setObjectName(key);
  toggle->setOnChanged(std::move(onChanged));
  layout->addWidget(toggle);
  *out = toggle;
  return row;
}

void CookieConsentDialog::build(const CookieConsentState& state) {
  _settings->setVisible(state.isSettingsDisplayed);
  _settingsButton->setText(state.isSettingsDisplayed ? QString("Save Selection")
                                                     : settingsLabel(this));
  adjustSize();
}

}  // namespace quorvel
