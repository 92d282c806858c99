#include "provider/encrypted_file_provider.h"

#include "provider/asset_reader.h"
#include "provider/catalogue_cipher.h"

namespace quorvane {

void EncryptedFileProvider::loadContent(std::string_view assetKey) {
  content = AssetReader::loadString(assetKey);
}

std::string EncryptedFileProvider::getContents(std::string_view key, std::string_view iv) const {
  if (!content) throw CatalogueStateError("File not loaded. Call loadFile() first.");
  try {
    return CatalogueCipher::decryptFile(*content, key, iv);
  } catch (const std::exception& error) {
    throw CatalogueStateError(std::string("Decryption failed: ") + error.what());
  }
}

}  // namespace quorvane
