#include "quorvane_belt_data/provider/asset_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    prefault(bytes.data(), bytes.capacity());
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

MappedAsset::~MappedAsset() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

MappedAsset mapAsset(std::string_view assetKey) {
  const std::filesystem::path path = assetRoot() / std::filesystem::path(assetKey);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw AssetReadError("Asset not found: " + std::string(assetKey));
  }
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) throw AssetReadError("Asset could not be read: " + std::string(assetKey));
  struct stat status {};
  void* data = MAP_FAILED;
  const bool sized = ::fstat(file, &status) == 0;
  const auto size = sized ? static_cast<std::size_t>(status.st_size) : 0;
  if (sized && size > 0) {
    // The file's pages come from the page cache in one call rather than one fault per page.
    data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
  }
  ::close(file);
  if (!sized || (size > 0 && data == MAP_FAILED)) {
    throw AssetReadError("Asset could not be read: " + std::string(assetKey));
  }
  if (size == 0) return MappedAsset();
  return MappedAsset(static_cast<const char*>(data), size);
}

AssetFile::AssetFile(std::string_view assetKey) : key_(assetKey) {
  const std::filesystem::path path = assetRoot() / std::filesystem::path(assetKey);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw AssetReadError("Asset not found: " + key_);
  }
  file_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_ < 0) throw AssetReadError("Asset could not be read: " + key_);
  struct stat status {};
  if (::fstat(file_, &status) != 0) {
    ::close(file_);
    throw AssetReadError("Asset could not be read: " + key_);
  }
  size_ = static_cast<std::size_t>(status.st_size);
  ::posix_fadvise(file_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

AssetFile::~AssetFile() {
  ::close(file_);
}

std::size_t AssetFile::read(char* out, std::size_t room) {
  std::size_t done = 0;
  while (done < room) {
    const ssize_t got = ::read(file_, out + done, room - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw AssetReadError("Asset could not be read: " + key_);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void prefault(char* data, std::size_t size) {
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

}  // namespace quorvane::AssetReader
