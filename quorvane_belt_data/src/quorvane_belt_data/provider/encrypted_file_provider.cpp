#include "quorvane_belt_data/provider/encrypted_file_provider.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/file_type.h"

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
    if (!blank && (c < 0x20 || c > 0x7E)) return false;
  }
  return !block.empty();
}

void EncryptedFileProvider::loadContent(std::string_view assetKey) {
  content = AssetReader::loadString(assetKey);
  fileName = std::filesystem::path(assetKey).filename().string();
  digest = AssetReader::loadOptionalString(std::string(assetKey) +
                                           std::string(CatalogueDigest::kSuffix));
}

std::string EncryptedFileProvider::getContents(std::string_view key, std::string_view iv) const {
  EncryptedFileProvider copy = *this;
  return copy.takeContents(key, iv);
}

namespace {

// Key and vector bytes; the errors come after the digest's and before the text's.
std::pair<std::string, std::string> keyAndIv(std::string_view key, std::string_view iv) {
  std::pair<std::string, std::string> bytes;
  try {
    bytes.first = CatalogueCipher::keyBytes(key);
  } catch (const CatalogueCipherError& error) {
    throw CatalogueKeyError(std::string("Decryption failed: ") + error.what());
  }
  try {
    bytes.second = CatalogueCipher::base64Decode(iv);
  } catch (const CatalogueCipherError& error) {
    throw CatalogueStateError(std::string("Decryption failed: ") + error.what());
  }
  if (bytes.second.size() != kBlock) {
    throw CatalogueStateError("Decryption failed: Invalid initialisation vector length: " +
                              std::to_string(bytes.second.size()) + " bytes, 16 expected");
  }
  return bytes;
}

// The cipher bytes in `bytes` (a std::string or a LargeBuffer) become the plain text.
template <class Buffer>
void decryptDecoded(Buffer& bytes, std::string_view keyBytes, std::string_view ivBytes) {
  if (bytes.size() == 0 || bytes.size() % kBlock != 0) {
    damaged("ciphertext length " + std::to_string(bytes.size()) +
            " bytes is not a positive multiple of 16");
  }
  CatalogueCipher::aes256CtrInPlace(bytes.data(), bytes.size(), keyBytes, ivBytes);
  std::size_t plainSize = 0;
  try {
    plainSize = CatalogueCipher::pkcs7UnpaddedSize(std::string_view(bytes.data(), bytes.size()));
  } catch (const CatalogueCipherError&) {
    // Counter mode is its own inverse: the cipher text comes back for the explanation.
    CatalogueCipher::aes256CtrInPlace(bytes.data(), bytes.size(), keyBytes, ivBytes);
    explainPaddingFailure(std::string_view(bytes.data(), bytes.size()), keyBytes, ivBytes);
  }
  bytes.resize(plainSize);
  const std::string_view plain(bytes.data(), bytes.size());
  if (!CatalogueCipher::isValidUtf8(plain)) {
    const std::string repaired = CatalogueCipher::repairUtf8(plain);
    bytes.resize(repaired.size());
    std::memcpy(bytes.data(), repaired.data(), repaired.size());
  }
}

// Everything after reading: the digest of the encrypted text, then the decryption into `bytes`.
// `decode` fills `bytes` with the cipher bytes of the base64 text (it throws
// CatalogueCipherError for bad text).
template <class Decode>
void decrypt(std::string_view text, const std::optional<std::string>& digest,
             std::string_view fileName, std::string_view key, std::string_view iv,
             std::string& bytes, Decode decode) {
  if (digest && !CatalogueDigest::matches(*digest, text, fileName)) {
    damaged("it does not match its digest");
  }
  const auto [keyBytes, ivBytes] = keyAndIv(key, iv);
  try {
    decode(bytes);
  } catch (const CatalogueCipherError& error) {
    damaged(error.what());
  }
  decryptDecoded(bytes, keyBytes, ivBytes);
}

// Pieces of the encrypted file read at a time: a multiple of 4 (whole base64 groups) that stays
// in the processor's cache.
constexpr std::size_t kPiece = std::size_t{128} << 10;

}  // namespace

std::string EncryptedFileProvider::takeContents(std::string_view key, std::string_view iv) {
  if (!content) throw CatalogueStateError("File not loaded. Call loadFile() first.");
  std::string bytes = std::move(*content);
  content.reset();
  // The text is read (for the digest) before the bytes are decoded over it.
  const std::string_view text = bytes;
  decrypt(text, digest, fileName, key, iv, bytes,
          [](std::string& buffer) { CatalogueCipher::base64DecodeInPlace(buffer); });
  return bytes;
}

std::string EncryptedFileProvider::readContents(std::string_view assetKey, std::string_view key,
                                                std::string_view iv) {
  const AssetReader::MappedAsset mapped = AssetReader::mapAsset(assetKey);
  content.reset();
  fileName = std::filesystem::path(assetKey).filename().string();
  digest = AssetReader::loadOptionalString(std::string(assetKey) +
                                           std::string(CatalogueDigest::kSuffix));
  const std::string_view text = mapped.bytes();
  std::string bytes;
  decrypt(text, digest, fileName, key, iv, bytes,
          [text](std::string& buffer) { CatalogueCipher::base64DecodeInto(text, buffer); });
  return bytes;
}

std::string_view EncryptedFileProvider::readContentsInto(std::string_view assetKey,
                                                         std::string_view key, std::string_view iv,
                                                         LargeBuffer& buffer) {
  AssetReader::AssetFile asset(assetKey);
  content.reset();
  fileName = std::filesystem::path(assetKey).filename().string();
  digest = AssetReader::loadOptionalString(std::string(assetKey) +
                                           std::string(CatalogueDigest::kSuffix));
  // One pass over the file in pieces: digest and base64 together, into the buffer; the errors
  // are told afterwards in the order of reading the whole text.
  const std::size_t size = asset.size();
  // A buffer far larger than this file needs goes back first: its pages are not kept resident
  // while the rest of the catalogues load.
  if (buffer.capacity() > 2 * (size / 4 * 3) + (std::size_t{1} << 20)) buffer = LargeBuffer();
  buffer.resize(size / 4 * 3);
  CatalogueCipher::Base64PieceDecoder decoder(size);
  std::optional<CatalogueDigest::Sha256> hash;
  if (digest) hash.emplace();
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  std::size_t done = 0;
  std::size_t written = 0;
  while (done < size) {
    const std::size_t length = std::min(kPiece, size - done);
    if (asset.read(piece.get(), length) != length) {
      throw AssetReadError("Asset could not be read: " + std::string(assetKey));
    }
    const std::string_view bytes(piece.get(), length);
    done += length;
    if (hash) hash->update(bytes);
    written += decoder.decode(bytes, done == size, buffer.data() + written);
  }
  buffer.resize(written);
  if (hash && !CatalogueDigest::matchesHex(*digest, hash->hex(), fileName)) {
    damaged("it does not match its digest");
  }
  const auto [keyBytes, ivBytes] = keyAndIv(key, iv);
  try {
    decoder.finish();
  } catch (const CatalogueCipherError& error) {
    damaged(error.what());
  }
  decryptDecoded(buffer, keyBytes, ivBytes);
  return buffer.view();
}

// The text decrypted ahead of the reader: the helper thread decodes the file's pieces one after
// the other into `text` and publishes how far it has got; the bytes below `published` are no
// longer written, so the reader copies them unlocked.
struct EncryptedFilePieces::Ahead {
  explicit Ahead(LargeBuffer* given) : text(given != nullptr ? *given : own) {}
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;
  ~Ahead() {
    stop = true;
    if (thread.joinable()) thread.join();
  }

  LargeBuffer own;  // `text` when no buffer was given
  LargeBuffer& text;
  std::mutex mutex;
  std::condition_variable changed;  // the reader waits for more text or the end
  std::size_t published = 0;        // bytes decoded so far
  bool ended = false;               // every piece decoded: nothing more follows
  bool failed = false;              // reading or decoding failed: the file is not complete
  std::atomic<bool> stop{false};    // the reader is gone
  std::size_t at = 0;               // the reader's place (the reader's own)
  std::thread thread;
};

EncryptedFilePieces::EncryptedFilePieces(std::string_view assetKey, std::string_view key,
                                         std::string_view iv, std::size_t piece,
                                         std::size_t aheadFrom, LargeBuffer* aheadBuffer)
    : piece_(piece) {
  try {
    file_.emplace(assetKey);
    fileName_ = std::filesystem::path(assetKey).filename().string();
    digest_ = AssetReader::loadOptionalString(std::string(assetKey) +
                                              std::string(CatalogueDigest::kSuffix));
    const auto [keyBytes, ivBytes] = keyAndIv(key, iv);
    size_ = file_->size();
    if (piece_ == 0 || piece_ % 4 != 0 || size_ == 0 || size_ % 4 != 0) return;
    decoder_.emplace(size_);
    cipher_.emplace(keyBytes, ivBytes);
    if (digest_) hash_.emplace();
    text_ = std::make_unique_for_overwrite<char[]>(std::min(piece_, size_));
    reading_ = true;
  } catch (const std::exception&) {
    // Told when the file is read whole.
    return;
  }
  if (size_ < aheadFrom) return;
  try {
    auto ahead = std::make_unique<Ahead>(aheadBuffer);
    // Sized before the helper starts: it writes there and is never moved. The bytes held from
    // an earlier file are not wanted. Whole 2 MiB pages: a fresh small page costs a fault of
    // tens of microseconds on a virtual machine, a fresh huge page about as much as three.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t bytes = size_ / 4 * 3;
    ahead->text.resize(0);
    ahead->text.reserve((bytes + kHugePage - 1) / kHugePage * kHugePage);
    ahead->text.resize(bytes);
    Ahead& started = *ahead;
    ahead->thread = std::thread([this, &started] { decodeAhead(started); });
    ahead_ = std::move(ahead);
  } catch (const std::exception&) {
    // No thread or memory to spare: the reader decodes as it reads.
  }
}

EncryptedFilePieces::~EncryptedFilePieces() {
  ahead_.reset();  // the helper stops before the file and the cipher go
}

void EncryptedFilePieces::decodeAhead(Ahead& ahead) {
  bool decoded = true;
  while (decoded && done_ < size_ && !ahead.stop) {
    std::size_t written = 0;
    try {
      decoded = decodeNext(ahead.text.data() + decoded_, ahead.text.size() - decoded_, written);
    } catch (const std::exception&) {
      decoded = false;
    }
    {
      std::lock_guard lock(ahead.mutex);
      // decodeNext counted the bytes in decoded_ once they were decrypted.
      ahead.published = decoded_;
      ahead.failed = !decoded;
      ahead.ended = decoded && done_ == size_;
    }
    ahead.changed.notify_one();
  }
}

std::size_t EncryptedFilePieces::fail() {
  reading_ = false;
  complete_ = false;
  return 0;
}

bool EncryptedFilePieces::decodeNext(char* out, std::size_t room, std::size_t& written) {
  const std::size_t length = std::min({piece_, size_ - done_, room / 3 * 4});
  if (file_->read(text_.get(), length) != length) return false;
  done_ += length;
  const std::string_view text(text_.get(), length);
  if (hash_) hash_->update(text);
  written = decoder_->decode(text, done_ == size_, out);
  if (decoder_->failed()) return false;
  cipher_->applyInPlace(out, written);
  decoded_ += written;
  return true;
}

std::optional<std::size_t> EncryptedFilePieces::finish(const char* text, std::size_t size) {
  if (hash_ && !CatalogueDigest::matchesHex(*digest_, hash_->hex(), fileName_)) return {};
  if (decoder_->failed()) return {};
  if (decoded_ == 0 || decoded_ % kBlock != 0 || size < kBlock) return {};
  try {
    const std::string_view lastBlock(text + size - kBlock, kBlock);
    return size - kBlock + CatalogueCipher::pkcs7UnpaddedSize(lastBlock);
  } catch (const CatalogueCipherError&) {
    return {};
  }
}

std::size_t EncryptedFilePieces::read(char* out, std::size_t room) {
  if (!reading_) return 0;
  if (room < kMinRoom) return fail();
  try {
    if (ahead_) return readAhead(out, room);
    // The block held back last time comes first.
    std::memcpy(out, held_, heldSize_);
    std::size_t got = heldSize_;
    heldSize_ = 0;
    // Pieces of the file until more than a block is at hand, or the file ends.
    while (done_ < size_ && got <= kBlock) {
      std::size_t written = 0;
      if (!decodeNext(out + got, room - got, written)) return fail();
      got += written;
    }
    return handOver(out, got, done_ < size_);
  } catch (const std::exception&) {
    return fail();
  }
}

std::size_t EncryptedFilePieces::readAhead(char* out, std::size_t room) {
  Ahead& ahead = *ahead_;
  std::memcpy(out, held_, heldSize_);
  std::size_t got = heldSize_;
  heldSize_ = 0;
  std::size_t published = 0;
  bool ended = false;
  {
    // More than a block at hand, or the end.
    std::unique_lock lock(ahead.mutex);
    ahead.changed.wait(lock, [&] {
      return ahead.failed || ahead.ended || got + (ahead.published - ahead.at) > kBlock;
    });
    if (ahead.failed) return fail();
    published = ahead.published;
    ended = ahead.ended;
  }
  const std::size_t length = std::min(room - got, published - ahead.at);
  std::memcpy(out + got, ahead.text.data() + ahead.at, length);
  got += length;
  ahead.at += length;
  // Once it has ended, the helper no longer touches the file's state that finish() reads.
  return handOver(out, got, !ended || ahead.at < published);
}

std::size_t EncryptedFilePieces::handOver(char* out, std::size_t got, bool more) {
  if (more) {
    // The last block so far may be the padding: it waits for what follows.
    got -= kBlock;
    std::memcpy(held_, out + got, kBlock);
    heldSize_ = kBlock;
    return got;
  }
  reading_ = false;
  const std::optional<std::size_t> text = finish(out, got);
  if (!text) return fail();
  complete_ = true;
  return *text;
}

}  // namespace quorvane
