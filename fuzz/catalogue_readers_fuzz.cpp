// Catalogue readers on arbitrary text: each reader either builds a catalogue or throws one of
// the catalogue errors; the decryption path either gives text or a state error. Nothing else
// may happen (no crash, no other exception, no sanitizer finding). The same text handed to the
// reader in pieces (of a size the first byte chooses) is either left to the whole text or gives
// exactly the catalogue the whole text gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/catalogue_errors.h"
#include "quorvane_belt_data/models/catalogue_stream_reader.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"

namespace {

using namespace quorvane;

class TextInPieces : public CatalogueTextSource {
 public:
  TextInPieces(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  std::size_t read(char* out, std::size_t room) override {
    const std::size_t count = std::min({piece_, room, text_.size() - at_});
    std::memcpy(out, text_.data() + at_, count);
    at_ += count;
    return count;
  }
  bool complete() const override { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t piece_;
};

template <class Data>
void readBothWays(std::string_view text, std::size_t piece, Data (*whole)(std::string_view),
                  std::optional<Data> (*inPieces)(CatalogueTextSource&)) {
  TextInPieces source(text, piece);
  const std::optional<Data> fromPieces = inPieces(source);
  try {
    const Data data = whole(text);
    if (fromPieces && !(*fromPieces == data)) __builtin_trap();
  } catch (...) {
    if (fromPieces) __builtin_trap();  // the pieces were taken, the whole text fails
    throw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  constexpr std::size_t kPieces[] = {1, 2, 3, 5, 7, 16, 64, 4096};
  const std::size_t piece = kPieces[(data[0] >> 2) % std::size(kPieces)];
  try {
    switch (data[0] % 4) {
      case 0:
        readBothWays<SyncBeltData>(text, piece, syncBeltDataFromJson, syncBeltDataFromPieces);
        break;
      case 1:
        readBothWays<VBeltData>(text, piece, vBeltDataFromJson, vBeltDataFromPieces);
        break;
      case 2:
        readBothWays<ShaftData>(text, piece, shaftDataFromJson, shaftDataFromPieces);
        break;
      default: {
        EncryptedFileProvider file;
        file.content = std::string(text);
        file.fileName = "talvyn_data.txt";
        file.getContents("quorvel-sample-catalogues-dev1", "MIMF8rtBsapxaNuk+dL55Q==");
        break;
      }
    }
  } catch (const CatalogueFormatError&) {
  } catch (const CatalogueTypeError&) {
  } catch (const CatalogueStateError&) {
  }
  return 0;
}
