// The identity SDK's facade: configuration, store, the one HTTP layer and seven managers,
// each created at first use and kept for the facade's life. Safe to use from several threads.
#pragma once

#include <memory>
#include <mutex>

#include "vyrd/authentication/authentication_manager.h"
#include "vyrd/configuration/configuration.h"
#include "vyrd/consent_option/consent_option_manager.h"
#include "vyrd/http/http.h"
#include "vyrd/image/image_manager.h"
#include "vyrd/profile/profile_manager.h"
#include "vyrd/secret/secret_manager.h"
#include "vyrd/user/user_manager.h"
#include "vyrd/user_consent/user_consent_manger.h"

namespace vyrd {

class VYRD {
 public:
  // Throws InvalidParameterException for an empty app client id or a corporate root that is
  // not one PEM certificate.
  VYRD(std::shared_ptr<StringStore> store, Configuration configuration, HttpTimeouts timeouts = {});

  const Configuration& configuration() const { return _configuration; }
  const std::shared_ptr<StringStore>& store() const { return _store; }
  const HTTP& http() const { return _http; }

  AuthenticationManager& authenticationManager();
  ImageManager& imageManager();
  ProfileManager& profileManager();
  UserManager& userManager();
  ConsentOptionManager& consentOptionManager();
  UserConsentManger& userConsentManger();
  SecretManager& secretManager();

 private:
  template <typename M, typename Make>
  M& lazy(std::unique_ptr<M>& slot, Make make);

  std::shared_ptr<StringStore> _store;
  Configuration _configuration;
  HTTP _http;
  std::mutex _mutex;
  std::unique_ptr<AuthenticationManager> _authenticationManager;
  std::unique_ptr<ImageManager> _imageManager;
  std::unique_ptr<ProfileManager> _profileManager;
  std::unique_ptr<UserManager> _userManager;
  std::unique_ptr<ConsentOptionManager> _consentOptionManager;
  std::unique_ptr<UserConsentManger> _userConsentManger;
  std::unique_ptr<SecretManager> _secretManager;
};

}  // namespace vyrd
