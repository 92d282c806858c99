// Catalogue readers on arbitrary text: each reader either builds a catalogue or throws one of
// the catalogue errors; the decryption path either gives text or a state error. Nothing else
// may happen (no crash, no other exception, no sanitizer finding).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/catalogue_cells.h"
#include "models/catalogue_errors.h"
#include "models/shaft_data.h"
#include "models/sync_belt_data.h"
#include "models/v_belt_data.h"
#include "provider/encrypted_file_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace quorvane;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0:
        syncBeltDataFromJson(text);
        break;
      case 1:
        vBeltDataFromJson(text);
        break;
      case 2:
        shaftDataFromJson(text);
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
