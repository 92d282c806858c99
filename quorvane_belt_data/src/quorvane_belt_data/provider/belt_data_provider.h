#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quorvane_belt_data/models/catalogue_errors.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/file_type.h"
#include "quorvane_belt_data/util/large_buffer.h"

namespace quorvane {

// A getter asked for a catalogue whose file has not been loaded.
class CatalogueNotLoadedError : public CatalogueTypeError {
 public:
  using CatalogueTypeError::CatalogueTypeError;
};

// One loaded catalogue, shared read-only with every reader.
using CatalogueEntry =
    std::variant<std::shared_ptr<const SyncBeltData>, std::shared_ptr<const VBeltData>,
                 std::shared_ptr<const ShaftData>>;

// How loadAssetData spends threads and memory. The defaults suit the application (fastest load);
// a short-lived process that only calculates once can trade a little load time for a smaller
// resident set.
struct LoadOptions {
  // Threads that load the files, the calling thread included (at least one). Every further
  // thread builds its rows in a heap of its own, whose huge pages and free room stay resident.
  unsigned threads = 2;
  // Prepares each loading thread's heap for huge pages (see LoadHeap): far fewer page faults,
  // but every touched 2 MiB page is resident as a whole.
  bool hugePageHeaps = true;
  // Gives the heaps' free room back to the system once the load is done.
  bool trimAfterLoad = false;
  // With more than one thread, a file of at least this many bytes is read, hashed and decrypted
  // ahead of its parsing on a helper thread of its own (see EncryptedFilePieces), which builds no
  // rows but holds the file's decrypted text until the load is done; SIZE_MAX: never.
  std::size_t decryptAheadFrom = std::size_t{1} << 20;
};

// The process-wide holder of the loaded catalogues. Loaded catalogues are never changed: a
// reload stores new objects, and whoever still holds an earlier one keeps it valid.
class BeltDataProvider {
 public:
  // The single instance, created on first use; nothing destroys it.
  static BeltDataProvider& instance();

  BeltDataProvider(const BeltDataProvider&) = delete;
  BeltDataProvider& operator=(const BeltDataProvider&) = delete;

  // Asset key of each file, in the order in which loading starts them.
  const std::vector<std::pair<FileType, std::string>> assetPaths;
  // Initialisation vector of each file as base64 text.
  const std::map<FileType, std::string> fileIvs;

  // Loads all nine files with the catalogue key text. The files are read, decrypted and
  // parsed on `options.threads` threads, the largest first; the call returns once every one has
  // finished. Each file that loads replaces its earlier catalogue; a file that fails keeps it.
  // When any file failed, the error of the first failed file in load order (assetPaths) is
  // rethrown after all have finished.
  void loadAssetData(const std::string& key, const LoadOptions& options = {});

  // Reads, decrypts and parses one file and stores its catalogue under `type`; on failure it
  // stores nothing and throws. Of `options`, only threads (whether more than one) and
  // decryptAheadFrom apply.
  void loadBeltDataFromAssets(const std::string& assetKey, FileType type, const std::string& key,
                              const LoadOptions& options = {});

  // The loaded catalogue of one file; CatalogueNotLoadedError when it is absent.
  std::shared_ptr<const VBeltData> getDravikData() const;
  std::shared_ptr<const VBeltData> getOstrelData() const;
  std::shared_ptr<const SyncBeltData> getQuessarData() const;
  std::shared_ptr<const ShaftData> getShaftDataData() const;
  std::shared_ptr<const SyncBeltData> getLumethData() const;
  std::shared_ptr<const SyncBeltData> getBrenzoData() const;
  std::shared_ptr<const SyncBeltData> getTalvynData() const;
  std::shared_ptr<const SyncBeltData> getMorvathData() const;
  std::shared_ptr<const SyncBeltData> getZentorData() const;

  // A snapshot of the loaded catalogues by file type.
  std::map<FileType, CatalogueEntry> beltData() const;

  // Forgets every loaded catalogue, for tests that need a fresh process state.
  void resetForTests();

 private:
  BeltDataProvider();
  static BeltDataProvider* _internal();

  template <class T>
  std::shared_ptr<const T> get(FileType type) const;

  // loadBeltDataFromAssets, decrypting into `buffer`.
  void load(const std::string& assetKey, FileType type, const std::string& key,
            const LoadOptions& options, LargeBuffer& buffer);

  mutable std::mutex _mutex;
  std::map<FileType, CatalogueEntry> _beltData;
};

}  // namespace quorvane
