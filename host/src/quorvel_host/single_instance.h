#pragma once

#include <functional>
#include <memory>

#include <QString>

class QLocalServer;

namespace quorvane {

// One running copy of the program per user's data. The first start holds a lock on a file in the
// folder of the user's data (the system releases it with the process, however it ends, so a crash
// leaves none behind, and a later process that happens to get the same id holds nothing) and
// listens on a local socket beside it; a later start finds the lock held, asks the first through
// the socket to bring its window forward, and ends. The folder is the same whatever runtime
// folder a launcher, su or ssh gives the process. UI thread only.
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
  QString lockPath;
  int lockFd = -1;
  bool first = true;
  std::unique_ptr<QLocalServer> server;
};

// The folder of the user's application data (created when missing), where the lock lives: one
// per home, whatever XDG_RUNTIME_DIR says. Empty without one.
QString userDataFolder();

// What a later start tells the user when the running copy did not answer.
inline constexpr const char* kNotAnsweringText =
    "Quorvel is already open, but it does not answer. Wait a moment and start it again, or close "
    "the open Quorvel window first.";

}  // namespace quorvane
