#include "quorvel/cookie_consent/cookie_consent_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcCookieConsent, "quorvel.cookie_consent")
}  // namespace quorvel
