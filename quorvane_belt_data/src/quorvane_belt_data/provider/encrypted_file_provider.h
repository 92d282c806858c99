#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quorvane_belt_data/models/catalogue_stream_reader.h"
#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "quorvane_belt_data/provider/file_provider_interface.h"
#include "quorvane_belt_data/util/large_buffer.h"

namespace quorvane {

// A catalogue file that is in the wrong state to be read: not loaded yet, or not decryptable.
class CatalogueStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key does not open the file, which is otherwise sound.
class CatalogueKeyError : public CatalogueStateError {
 public:
  using CatalogueStateError::CatalogueStateError;
};

// The file itself is damaged: truncated, altered, not base64, another catalogue's file, or
// not matching the digest beside it.
class CatalogueDamagedError : public CatalogueStateError {
 public:
  using CatalogueStateError::CatalogueStateError;
};

// Whether a decrypted text starts as text: after an optional byte-order mark, only printable
// ASCII or blanks in its first 16 bytes. Bytes decrypted with a wrong key or vector pass this
// by chance about once in 10^7 tries.
bool beginsAsText(std::string_view plainText);

// One encrypted catalogue asset. A fresh instance handles one file.
class EncryptedFileProvider : public FileProviderInterface {
 public:
  // The asset text exactly as read (still encrypted); absent until loadContent has run.
  std::optional<std::string> content;
  // The text of the digest file beside the asset, when there is one, and the asset's file
  // name that it must name.
  std::optional<std::string> digest;
  std::string fileName;

  // Throws AssetReadError when the asset cannot be read. Also reads the digest file
  // (asset key + ".sha256") when it exists; files without one load as before.
  void loadContent(std::string_view assetKey) override;

  // Throws CatalogueStateError "File not loaded. Call loadFile() first." before loadContent,
  // and otherwise errors whose text starts "Decryption failed: ": CatalogueDamagedError for a
  // damaged file, CatalogueKeyError for a wrong key, CatalogueStateError for a bad vector.
  // Texts never hold decrypted bytes. Invalid UTF-8 in the plain text becomes U+FFFD.
  std::string getContents(std::string_view key, std::string_view iv) const override;

  // getContents without a copy of the file: decrypts the loaded bytes where they lie and hands
  // them over; `content` is empty afterwards, also when it throws.
  std::string takeContents(std::string_view key, std::string_view iv);

  // loadContent and takeContents in one, with the same errors, without a copy of the encrypted
  // file in memory: the asset is mapped and decoded from there. `content` stays empty.
  std::string readContents(std::string_view assetKey, std::string_view key, std::string_view iv);

  // readContents, reading the asset in pieces (never whole in memory) and decrypting into
  // `buffer`, whose memory is reused from file to file (unless it is far larger than the file
  // needs). The result is the buffer's bytes.
  std::string_view readContentsInto(std::string_view assetKey, std::string_view key,
                                    std::string_view iv, LargeBuffer& buffer);
};

// An encrypted catalogue asset read as plain text in pieces, so that neither the file nor its
// text is ever whole in memory: each piece of the file is hashed, base64-decoded and decrypted
// as it is read, and the last block is held back until the end of the file shows whether it is
// the padding. The checks of the whole file (its digest, base64, length and padding) are made
// when the end is reached. Nothing is thrown: a file that does not read this way (a missing or
// damaged file, a wrong key or vector) gives no more text and is not complete(), and is then
// read whole (EncryptedFileProvider::readContentsInto), which tells its error in the usual order.
// Text that is not valid UTF-8 is handed over as it is (the token reader refuses it).
//
// A file of at least `aheadFrom` characters is read, hashed, decoded and decrypted ahead on a
// helper thread of its own into a buffer for its whole text, so that this work overlaps the
// parsing and the helper never waits for the reader (a helper woken by the reader would share
// its processor); the text handed over and every check are the same as without it.
class EncryptedFilePieces : public CatalogueTextSource {
 public:
  // Characters of the file read at a time at most: a multiple of 4 (whole base64 groups).
  static constexpr std::size_t kPiece = std::size_t{128} << 10;
  static constexpr std::size_t kNeverAhead = static_cast<std::size_t>(-1);

  // `piece` (a positive multiple of 4) for tests of the piece boundaries. A file decrypted ahead
  // goes to `aheadBuffer` when given (memory reused from file to file), else to a buffer of its
  // own.
  EncryptedFilePieces(std::string_view assetKey, std::string_view key, std::string_view iv,
                      std::size_t piece = kPiece, std::size_t aheadFrom = kNeverAhead,
                      LargeBuffer* aheadBuffer = nullptr);
  ~EncryptedFilePieces() override;
  EncryptedFilePieces(const EncryptedFilePieces&) = delete;
  EncryptedFilePieces& operator=(const EncryptedFilePieces&) = delete;

  std::size_t read(char* out, std::size_t room) override;
  bool complete() const override { return complete_; }

  // Whether a helper thread reads this file ahead.
  bool readsAhead() const { return ahead_ != nullptr; }

 private:
  struct Ahead;

  // Reads, hashes and decodes the next piece of the file to `out`; false when it failed.
  bool decodeNext(char* out, std::size_t room, std::size_t& written);
  // The checks of the whole file once its last piece has been decoded; `text` ends with the
  // last block. Gives the length without the padding, or nothing when a check fails.
  std::optional<std::size_t> finish(const char* text, std::size_t size);
  std::size_t fail();
  // The helper thread's work: the file's pieces decoded one after the other into the buffer.
  void decodeAhead(Ahead& ahead);
  // read() over the pieces the helper thread has decrypted.
  std::size_t readAhead(char* out, std::size_t room);
  // What is at hand goes out; while more follows, its last block is held back.
  std::size_t handOver(char* out, std::size_t got, bool more);

  std::size_t piece_;
  std::optional<AssetReader::AssetFile> file_;
  std::string fileName_;
  std::optional<std::string> digest_;
  std::optional<CatalogueDigest::Sha256> hash_;
  std::optional<CatalogueCipher::Base64PieceDecoder> decoder_;
  std::optional<CatalogueCipher::Aes256CtrStream> cipher_;
  std::unique_ptr<char[]> text_;  // the characters of one piece
  std::size_t size_ = 0;          // of the file
  std::size_t done_ = 0;          // characters read
  std::size_t decoded_ = 0;       // bytes decoded
  char held_[16] = {};            // the last bytes decrypted, handed over once more follow
  std::size_t heldSize_ = 0;
  bool reading_ = false;
  bool complete_ = false;
  std::unique_ptr<Ahead> ahead_;  // last: its thread stops before the rest goes
};

}  // namespace quorvane
