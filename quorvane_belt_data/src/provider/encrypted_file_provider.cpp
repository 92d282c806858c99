/*
 * Turns an encrypted catalogue asset into plain text: check the digest of the encrypted text,
 * decode base64, decrypt with AES-256 in counter mode, strip the padding and repair the UTF-8. The
 * loading methods share one decrypt template and differ in where the base64 text lies and how it
 * is decoded. Each failing step is turned into the error class that names its cause: the file, the
 * key or the vector.
 */
#include "provider/encrypted_file_provider.h"

#include <filesystem>
#include <utility>

#include "provider/asset_reader.h"
#include "provider/catalogue_cipher.h"
#include "provider/catalogue_digest.h"
#include "provider/catalogue_release.h"
#include "provider/file_type.h"

namespace quorvane {

namespace {

constexpr std::size_t kBlock = 16;

[[noreturn]] void damaged(const std::string& cause) {
  throw CatalogueDamagedError("Decryption failed: damaged file: " + cause);
}

bool firstBlockOpens(std::string_view cipherText, std::string_view key, std::string_view iv) {
  return beginsAsText(CatalogueCipher::aes256Ctr(cipherText.substr(0, kBlock), key, iv));
}

// The padding did not check out: either the key is wrong, or the file is damaged past its
// first block, or it is another catalogue's file (which opens under that catalogue's vector).
[[noreturn]] void explainPaddingFailure(std::string_view cipherText, std::string_view key,
                                        std::string_view iv) {
  // The file's own vector is tried first: if the first block reads as text, key and vector are
  // right and the damage lies further on. Only then is it worth trying the vectors of the other
  // catalogues.
  if (firstBlockOpens(cipherText, key, iv)) damaged("invalid padding");
  for (FileType other : allFileTypes) {
    const std::string otherIv =
        CatalogueCipher::base64Decode(CatalogueRelease::initialisationVector(other));
    if (otherIv != iv && firstBlockOpens(cipherText, key, otherIv)) {
      damaged("it holds another catalogue");
    }
  }
  throw CatalogueKeyError("Decryption failed: wrong key");
}

}  // namespace

bool beginsAsText(std::string_view plainText) {
  if (plainText.starts_with("\xEF\xBB\xBF")) plainText.remove_prefix(3);
  const std::string_view block = plainText.substr(0, kBlock);
  for (char c : block) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // Bytes from 0x80 up fail whether char is signed or not: as signed values they are below 0x20,
    // as unsigned ones above 0x7E.
    if (!blank && (c < 0x20 || c > 0x7E)) return false;
  }
  // An empty text, or one that is only a byte-order mark, does not count as text.
  return !block.empty();
}

void EncryptedFileProvider::loadContent(std::string_view assetKey) {
  content = AssetReader::loadString(assetKey);
  fileName = std::filesystem::path(assetKey).filename().string();
  digest = AssetReader::loadOptionalString(std::string(assetKey) +
                                           std::string(CatalogueDigest::kSuffix));
}

std::string EncryptedFileProvider::getContents(std::string_view key, std::string_view iv) const {
  // takeContents uses up `content`, so it works on a copy and this object can be read again.
  EncryptedFileProvider copy = *this;
  return copy.takeContents(key, iv);
}

namespace {

// Everything after reading: the digest of the encrypted text, then the decryption. `decode`
// gives the cipher bytes of the base64 text (it throws CatalogueCipherError for bad text).
template <class Decode>
std::string decrypt(std::string_view text, const std::optional<std::string>& digest,
                    std::string_view fileName, std::string_view key, std::string_view iv,
                    Decode decode) {
  // This must come before decode, which may overwrite the memory that `text` views. Without a
  // digest file the check is skipped.
  if (digest && !CatalogueDigest::matches(*digest, text, fileName)) {
    damaged("it does not match its digest");
  }
  std::string keyBytes;
  std::string ivBytes;
  try {
    keyBytes = CatalogueCipher::keyBytes(key);
  } catch (const CatalogueCipherError& error) {
    throw CatalogueKeyError(std::string("Decryption failed: ") + error.what());
  }
  try {
    ivBytes = CatalogueCipher::base64Decode(iv);
  } catch (const CatalogueCipherError& error) {
    throw CatalogueStateError(std::string("Decryption failed: ") + error.what());
  }
  if (ivBytes.size() != kBlock) {
    throw CatalogueStateError("Decryption failed: Invalid initialisation vector length: " +
                              std::to_string(ivBytes.size()) + " bytes, 16 expected");
  }
  std::string bytes;
  try {
    bytes = decode();
  } catch (const CatalogueCipherError& error) {
    damaged(error.what());
  }
  // PKCS#7 padding adds 1 to 16 bytes, so even an empty plain text fills one block, and 0 or 20
  // bytes cannot be a whole file.
  if (bytes.empty() || bytes.size() % kBlock != 0) {
    damaged("ciphertext length " + std::to_string(bytes.size()) +
            " bytes is not a positive multiple of 16");
  }
  CatalogueCipher::aes256CtrInPlace(bytes, keyBytes, ivBytes);
  try {
    CatalogueCipher::pkcs7UnpadInPlace(bytes);
  } catch (const CatalogueCipherError&) {
    // Counter mode is its own inverse: the cipher text comes back for the explanation.
    CatalogueCipher::aes256CtrInPlace(bytes, keyBytes, ivBytes);
    explainPaddingFailure(bytes, keyBytes, ivBytes);
  }
  CatalogueCipher::repairUtf8InPlace(bytes);
  return bytes;
}

}  // namespace

std::string EncryptedFileProvider::takeContents(std::string_view key, std::string_view iv) {
  if (!content) throw CatalogueStateError("File not loaded. Call loadFile() first.");
  std::string bytes = std::move(*content);
  // Emptied before decryption can throw, so a failed call leaves no content behind either.
  content.reset();
  return decrypt(bytes, digest, fileName, key, iv, [&bytes] {
    CatalogueCipher::base64DecodeInPlace(bytes);
    return std::move(bytes);
  });
}

std::string EncryptedFileProvider::readContents(std::string_view assetKey, std::string_view key,
                                                std::string_view iv) {
  // Has to outlive the decrypt call, because `text` only views the mapped bytes.
  const AssetReader::MappedAsset mapped = AssetReader::mapAsset(assetKey);
  content.reset();
  fileName = std::filesystem::path(assetKey).filename().string();
  digest = AssetReader::loadOptionalString(std::string(assetKey) +
                                           std::string(CatalogueDigest::kSuffix));
  const std::string_view text = mapped.bytes();
  return decrypt(text, digest, fileName, key, iv, [text] {
    std::string bytes;
    // Four base64 characters carry three bytes, so 4096 characters reserve 3072 bytes.
    bytes.reserve(text.size() / 4 * 3);
    AssetReader::prefault(bytes.data(), bytes.capacity());
    CatalogueCipher::base64DecodeInto(text, bytes);
    return bytes;
  });
}

}  // namespace quorvane
