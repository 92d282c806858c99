// The six pinned roots that every service client of the application trusts: five public roots
// compiled in from the distribution's CA files, and the corporate root, a deployment setting
// handed in at run time. Also used by the drive-history SDK and the analytics sender.
#pragma once

#include <string>
#include <vector>

namespace vyrd {

class HttpCertificates {
 public:
  // The six roots, each the standard base64 text of its PEM form, in pinning order (the
  // corporate root last). Throws InvalidParameterException when the corporate PEM is not
  // exactly one X.509 certificate.
  static std::vector<std::string> allowedCertificates(const std::string& corporateRootPem);
  // The six PEM texts joined into one bundle, for an empty trust store of a TLS client.
  static std::string trustedRootsPem(const std::string& corporateRootPem);
  // The five compiled-in public roots as PEM texts.
  static std::vector<std::string> publicRootPems();
};

}  // namespace vyrd
