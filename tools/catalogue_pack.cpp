// Packs the plain JSON catalogue sources into the encrypted asset files the library loads.
//
//   catalogue_pack --key-file FILE --source DIR --output DIR
//
// DIR/<line>.json (dravik.json ... zentor.json, shaft.json) becomes <line>_data.txt in the
// output folder, with its digest <line>_data.txt.sha256 beside it (checked by the loader). Each
// source must read as a catalogue of its kind; the key is read from the
// settings file and never printed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_digest.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/file_type.h"

namespace {

using namespace quorvane;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::path partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
      throw std::runtime_error("cannot write " + partial.string());
    }
  }
  fs::rename(partial, path);
}

// Parses the source with the reader its file type selects, so a malformed table fails here
// rather than at load time.
void validate(FileType type, const std::string& text) {
  switch (type) {
    case FileType::dravik:
    case FileType::ostrel:
      vBeltDataFromJson(text);
      break;
    case FileType::shaft:
      shaftDataFromJson(text);
      break;
    default:
      syncBeltDataFromJson(text);
      break;
  }
}

int usage() {
  std::cerr << "usage: catalogue_pack --key-file FILE --source DIR --output DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path keyFile;
  fs::path source;
  fs::path output;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    if (option == "--key-file") {
      keyFile = argv[++i];
    } else if (option == "--source") {
      source = argv[++i];
    } else if (option == "--output") {
      output = argv[++i];
    } else {
      return usage();
    }
  }
  if (keyFile.empty() || source.empty() || output.empty()) return usage();

  std::string key;
  try {
    key = CatalogueRelease::readKeySetting(keyFile);
    CatalogueCipher::keyBytes(key);
  } catch (const std::exception& error) {
    std::cerr << "catalogue_pack: unusable key setting: " << error.what() << '\n';
    return 1;
  }

  int failures = 0;
  std::error_code ignored;
  fs::create_directories(output, ignored);
  for (FileType type : allFileTypes) {
    fs::path sourceFile = source / (std::string(fileTypeName(type)) + ".json");
    try {
      std::string plain = readFile(sourceFile);
      validate(type, plain);
      std::string iv(CatalogueRelease::initialisationVector(type));
      std::string packed = CatalogueCipher::encryptFile(plain, key, iv);
      if (CatalogueCipher::decryptFile(packed, key, iv) != plain) {
        throw std::runtime_error("packed file does not read back to its source");
      }
      writeFile(output / assetFileName(type), packed);
      const std::string digestName = assetFileName(type) + std::string(CatalogueDigest::kSuffix);
      writeFile(output / digestName, CatalogueDigest::digestText(packed, assetFileName(type)));
    } catch (const std::exception& error) {
      std::cerr << "catalogue_pack: " << sourceFile.string() << ": " << error.what() << '\n';
      std::error_code removeError;  // never leave a digest that names a file not packed
      fs::remove(output / (assetFileName(type) + std::string(CatalogueDigest::kSuffix)),
                 removeError);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
