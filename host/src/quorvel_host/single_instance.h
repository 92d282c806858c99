#pragma once

#include <functional>
#include <memory>

#include <QLockFile>
#include <QString>

class QLocalServer;

namespace quorvane {

// One running copy of the program per user. The first start holds a lock file in a folder of the
// user's own (the system releases the lock with the process, however it ends, so a crash leaves
// none behind) and listens on a local socket beside it; a later start finds the lock held, asks
// the first through the socket to bring its window forward, and ends. UI thread only.
class SingleInstance {
 public:
  // Takes the lock "<folder>/quorvel.lock" if no running copy holds it. An empty folder, or one
  // that cannot hold the lock, takes none: this copy then runs as the first.
  explicit SingleInstance(const QString& folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another running copy holds the lock.
  bool isFirst() const { return first; }
  // The first copy: from now on runs `bringForward` for every later start that asks.
  void serve(std::function<void()> bringForward);
  // A later copy: asks the first to bring its window forward; true when it answered within
  // `boundMs`.
  bool askToBringForward(int boundMs);

 private:
  QString socketPath;
  QLockFile lock;
  bool first = true;
  std::unique_ptr<QLocalServer> server;
};

// The user's runtime folder (XDG_RUNTIME_DIR, readable by the user alone); empty without one.
QString userRuntimeFolder();

}  // namespace quorvane
