#include "provider/asset_reader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>

namespace quorvane::AssetReader {

namespace {

std::mutex& rootMutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& rootPath() {
  static std::filesystem::path root;
  return root;
}

// The first touch of each page of a fresh buffer is a page fault, which on a virtual machine
// costs tens of microseconds; a large buffer's pages are made present with one call instead.
// Where the call is not supported the pages fault in as they are written.
void populate(char* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
  const std::uintptr_t end = (address + size) & ~(page - 1);
  if (end > begin + 8 * page) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace

void setAssetRoot(std::filesystem::path root) {
  std::lock_guard lock(rootMutex());
  rootPath() = std::move(root);
}

std::filesystem::path assetRoot() {
  std::lock_guard lock(rootMutex());
  return rootPath();
}

std::string loadString(std::string_view assetKey) {
  std::filesystem::path path = assetRoot() / std::filesystem::path(assetKey);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw AssetReadError("Asset not found: " + std::string(assetKey));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetReadError("Asset could not be read: " + std::string(assetKey));
  // One sized read; a file that changes size meanwhile is read to its end all the same.
  const std::uintmax_t expected = std::filesystem::file_size(path, error);
  std::string bytes;
  if (!error && expected > 0) {
    bytes.reserve(static_cast<std::size_t>(expected));
    populate(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(expected));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw AssetReadError("Asset could not be read: " + std::string(assetKey));
  if (!in.eof()) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw AssetReadError("Asset could not be read: " + std::string(assetKey));
  return bytes;
}

std::optional<std::string> loadOptionalString(std::string_view assetKey) {
  std::error_code error;
  if (!std::filesystem::exists(assetRoot() / std::filesystem::path(assetKey), error)) {
    return std::nullopt;
  }
  return loadString(assetKey);
}

}  // namespace quorvane::AssetReader
