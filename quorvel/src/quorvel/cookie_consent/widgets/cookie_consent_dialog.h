// The consent dialog the main frame opens when the user's cookie consent is not on record:
// "Accept All", or the three options one by one. It closes itself once the choice is stored.
#pragma once

#include <functional>

#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/shell/widgets/account_controls.h"

namespace quorvel {

class CustomOutlinedButton;
class CustomSwitch;

class CookieConsentDialog : public AccountDialog {
  Q_OBJECT

 public:
  CookieConsentDialog(CookieConsentCubit& cubit, std::function<void()> onConsentGiven,
                      QWidget* parent = nullptr);

  static const char* const kNotice;

 private:
  void build(const CookieConsentState& state);
  QWidget* optionRow(const QString& label, const QString& key, bool on,
                     std::function<void(bool)> onChanged, QWidget* parent, CustomSwitch** out);

  CookieConsentCubit& _cubit;
  std::function<void()> _onConsentGiven;
  CustomOutlinedButton* _settingsButton = nullptr;
  QWidget* _settings = nullptr;
  CustomSwitch* _analytics = nullptr;
  CustomSwitch* _tagManager = nullptr;
  CustomSwitch* _general = nullptr;
};

}  // namespace quorvel
