// A file layer under SQLite for the store's tests: the system's own, made to fail as a full disk
// or a read-only folder does, and reporting when a connection finds the write lock taken.
// Installed as SQLite's default while an object lives; one at a time.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

namespace object_store_test {

// Puts a thin wrapper around each file that SQLite opens and forwards its calls to the system's
// layer, unless the current fault says to fail. The callbacks are plain function pointers, so they
// find the object through active(), and the real file through the wrapper in front of it. Files
// already open share the same fault setting, so setFault changes their next write, truncate or
// mapping. SQLite holds pointers into the object, so connections opened through it must be closed
// before it is destroyed.
class FaultyVfs {
 public:
  enum class Fault { none, full, readOnly };

  FaultyVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    // SQLite allocates this many bytes for each file: the wrapper first, then the space the
    // system's layer needs for its own file object.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.zName = "qv-faulty";
    vfs_.pAppData = nullptr;
    vfs_.xOpen = &FaultyVfs::open;
    vfs_.xGetLastError = &FaultyVfs::lastError;
    makeMethods();
    // Set before registering, because open and fault() dereference it as soon as a connection uses
    // the layer.
    active() = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering a layer that is already known just makes it the default again.
    sqlite3_vfs_register(base_, 1);
    active() = nullptr;
  }
  // SQLite keeps the addresses of vfs_ and methods_, so the object must stay where it was built.
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  void setFault(Fault fault) { fault_ = fault; }
  // Called (on the connection's thread) each time a connection is refused the write lock.
  void onWriteLockBusy(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    busyCallback_ = std::move(callback);
  }

 private:
  struct File {
    // Must stay first: SQLite's sqlite3_file pointer is cast straight to File.
    sqlite3_file base;
    sqlite3_file* real;
  };

  static FaultyVfs*& active() {
    static FaultyVfs* vfs = nullptr;
    return vfs;
  }
  static Fault fault() { return active()->fault_.load(); }
  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    FaultyVfs* self = active();
    auto* wrapped = reinterpret_cast<File*>(file);
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    // Null methods tell SQLite there is nothing to close, which holds for the early refusal below.
    wrapped->base.pMethods = nullptr;
    if (fault() == Fault::readOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
      // As the system's layer does where the folder cannot be written: the database itself
      // opens for reading, nothing new can be made beside it.
      if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || (flags & SQLITE_OPEN_CREATE) != 0) {
        return SQLITE_CANTOPEN;
      }
      // READWRITE with MAIN_DB alone gets here and becomes READONLY; adding CREATE is refused
      // above, even for a file that exists.
      flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    }
    // Gets base_ rather than the registered copy, whose pAppData was cleared.
    const int rc = self->base_->xOpen(self->base_, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods == nullptr) return rc;
    // Set even when rc is an error: SQLite then calls close, which releases what the real layer
    // opened.
    wrapped->base.pMethods = &self->methods_;
    return rc;
  }

  // Every method of the system's layer (version 3), passed through but where a fault says.
  void makeMethods() {
    // Version 3 promises SQLite the shared-memory and fetch methods too, so each must be filled
    // in, and the real file must have them as well.
    methods_.iVersion = 3;
    methods_.xClose = &FaultyVfs::close;
    methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return real(f)->pMethods->xRead(real(f), data, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      if (fault() == Fault::full) return SQLITE_FULL;
      if (fault() == Fault::readOnly) return SQLITE_READONLY;
      return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      if (fault() != Fault::none) return SQLITE_IOERR_TRUNCATE;
      return real(f)->pMethods->xTruncate(real(f), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      return real(f)->pMethods->xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return real(f)->pMethods->xFileSize(real(f), size);
    };
    methods_.xLock = [](sqlite3_file* f, int level) {
      const int rc = real(f)->pMethods->xLock(real(f), level);
      // A refusal at SHARED is a reader's and is not reported. The callback runs before SQLite
      // sees the busy result.
      if (rc == SQLITE_BUSY && level >= SQLITE_LOCK_RESERVED) active()->writeLockBusy();
      return rc;
    };
    methods_.xUnlock = [](sqlite3_file* f, int level) {
      return real(f)->pMethods->xUnlock(real(f), level);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      // Refuses any mapping, even one with extend 0 that asks for no new space.
      if (fault() == Fault::full) return SQLITE_FULL;
      if (fault() == Fault::readOnly) return SQLITE_CANTOPEN;
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
      // The write lock of a box in WAL mode.
      if (rc == SQLITE_BUSY && offset == 0 && (flags & SQLITE_SHM_EXCLUSIVE) != 0) {
        // Checkpoint, recovery and reader locks start at offset 1, so a refusal there is not
        // reported.
        active()->writeLockBusy();
      }
      return rc;
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* data) {
      return real(f)->pMethods->xUnfetch(real(f), offset, data);
    };
  }

  static int close(sqlite3_file* file) {
    const int rc = real(file)->pMethods->xClose(real(file));
    file->pMethods = nullptr;
    return rc;
  }

  static int lastError(sqlite3_vfs*, int size, char* text) {
    switch (fault()) {
      case Fault::full:
        // Gives the errno that matches the simulated fault, since no real system call failed; text
        // is left untouched.
        return ENOSPC;
      case Fault::readOnly:
        return EROFS;
      default:
        return active()->base_->xGetLastError(active()->base_, size, text);
    }
  }

  void writeLockBusy() {
    std::function<void()> callback;
    {
      // Copied under the lock but called outside it, so a callback may itself call onWriteLockBusy
      // without deadlock.
      std::lock_guard lock(mutex_);
      callback = busyCallback_;
    }
    if (callback) callback();
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  // Atomic, so a test can change the fault while connections work on other threads.
  std::atomic<Fault> fault_{Fault::none};
  std::mutex mutex_;
  std::function<void()> busyCallback_;
};

}  // namespace object_store_test
