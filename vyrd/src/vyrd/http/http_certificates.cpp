#include "vyrd/http/http_certificates.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "public_roots.h"
#include "vyrd/errors/errors.h"
#include "vyrd/utils/encoding.h"

namespace vyrd {

namespace {
// Exactly one certificate: a second PEM block would widen the pinned set silently.
void checkSingleCertificate(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  int count = 0;
  while (bio) {
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (!cert) break;
    X509_free(cert);
    ++count;
  }
  if (count != 1) {
    throw InvalidParameterException("HttpCertificates",
                                    "The corporate root must be exactly one PEM certificate.");
  }
}
}  // namespace

std::vector<std::string> HttpCertificates::publicRootPems() {
  std::vector<std::string> pems;
  for (auto pem : generated::kPublicRootPems) pems.emplace_back(pem);
  return pems;
}

std::vector<std::string> HttpCertificates::allowedCertificates(
    const std::string& corporateRootPem) {
  checkSingleCertificate(corporateRootPem);
  std::vector<std::string> list;
  for (const auto& pem : publicRootPems()) list.push_back(base64Encode(pem));
  list.push_back(base64Encode(corporateRootPem));
  return list;
}

std::string HttpCertificates::trustedRootsPem(const std::string& corporateRootPem) {
  std::string bundle;
  for (const auto& encoded : allowedCertificates(corporateRootPem)) {
    std::string pem = base64Decode(encoded);
    bundle += pem;
    if (!pem.empty() && pem.back() != '\n') bundle += '\n';
  }
  return bundle;
}

}  // namespace vyrd
