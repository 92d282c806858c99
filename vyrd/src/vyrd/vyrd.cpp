#include "vyrd/vyrd.h"

namespace vyrd {

VYRD::VYRD(std::shared_ptr<StringStore> store, Configuration configuration, HttpTimeouts timeouts)
    : _store(std::move(store)),
      _configuration(std::move(configuration)),
      _http(_configuration.appClientId, _configuration.corporateRootPem, timeouts) {}

template <typename M, typename Make>
M& VYRD::lazy(std::unique_ptr<M>& slot, Make make) {
  std::lock_guard lock(_mutex);
  if (!slot) slot = make();
  return *slot;
}

AuthenticationManager& VYRD::authenticationManager() {
  return lazy(_authenticationManager, [&] {
    return std::make_unique<AuthenticationManager>(
        _store, _http, _configuration.authenticationManagementServiceUrl);
  });
}

ImageManager& VYRD::imageManager() {
  return lazy(_imageManager,
              [&] { return std::make_unique<ImageManager>(_store, _http, _configuration); });
}

ProfileManager& VYRD::profileManager() {
  return lazy(_profileManager, [&] {
    return std::make_unique<ProfileManager>(_store, _http,
                                            _configuration.profileManagementServiceUrl);
  });
}

UserManager& VYRD::userManager() {
  return lazy(_userManager, [&] {
    return std::make_unique<UserManager>(_store, _http, _configuration.userManagementServiceUrl);
  });
}

ConsentOptionManager& VYRD::consentOptionManager() {
  return lazy(_consentOptionManager, [&] {
    return std::make_unique<ConsentOptionManager>(_store, _http,
                                                  _configuration.consentOptionManagementServiceUrl);
  });
}

UserConsentManger& VYRD::userConsentManger() {
  return lazy(_userConsentManger, [&] {
    return std::make_unique<UserConsentManger>(_store, _http,
                                               _configuration.userConsentManagementServiceUrl);
  });
}

SecretManager& VYRD::secretManager() {
  return lazy(_secretManager,
              [&] { return std::make_unique<SecretManager>(_store, _http, _configuration); });
}

}  // namespace vyrd
