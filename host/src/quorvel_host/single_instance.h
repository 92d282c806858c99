#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

class QObject;
class QSocketNotifier;

namespace quorvane {

// One running copy of the program per user's data. The first start holds a lock on a file in the
// folder of the user's data (the system releases it with the process, however it ends, so a crash
// leaves none behind, and a later process that happens to get the same id holds nothing) and
// listens on a local socket named after that folder; a later start finds the lock held, asks the
// first through the socket to bring its window forward, and ends. The folder is the same whatever
// runtime folder a launcher, su or ssh gives the process. UI thread only.
//
// The socket lives in the abstract namespace under a hash of the folder's real path, so its name
// fits whatever the home's path length and needs no writable folder; only the same user's
// processes are answered or believed. Binding that name is exclusive as well, so it keeps one copy
// on this computer where the lock file cannot be used: a lock file that is a link (never opened,
// so the file it points at stays as it is) or a folder that cannot be written. Only when neither
// can be held does the start refuse to run.
class SingleInstance {
 public:
  enum class Role {
    First,    // runs; no other copy of this user's data does
    Later,    // another copy runs: ask it to bring its window forward and end
    Blocked,  // cannot tell: must not run (see blockedReason)
  };

  // Takes the lock "<folder>/quorvel.lock" and the socket's name if no running copy holds them.
  explicit SingleInstance(const QString& folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return ownRole; }
  bool isFirst() const { return ownRole == Role::First; }
  // Why a blocked start cannot run, in words for the user.
  const QString& blockedReason() const { return reason; }
  // The first copy: from now on runs `bringForward` for every later start that asks; it says
  // whether a window was brought forward (none: the copy is closing).
  void serve(std::function<bool()> bringForward);
  // The first copy, once its window is gone: later starts are told at once that it is closing
  // instead of waiting for an answer that will not come. The lock stays held until the process
  // ends, whatever is destroyed before.
  void stopServing();

  enum class Answer {
    broughtForward,  // the running copy's window is in front now
    closing,         // the running copy is ending: its window is gone
    none,            // no answer within the bound
    otherUser,       // another user's program holds the name the running copy is reached by
  };
  // A later copy: asks the first to bring its window forward, waiting at most `boundMs` for
  // each step.
  Answer askToBringForward(int boundMs);

 private:
  std::string socketName;
  QString lockPath;
  int lockFd = -1;
  int listenFd = -1;
  Role ownRole = Role::First;
  QString reason;
  std::unique_ptr<QObject> connections;
  std::unique_ptr<QSocketNotifier> listening;
};

// The folder of the user's application data, where the lock lives: one per home, whatever
// XDG_RUNTIME_DIR says. Made when missing and possible; named even when it cannot be made.
QString userDataFolder();

// The hand-over socket's name in the abstract namespace (without its leading NUL) for this user's
// data in `folder`: the same for every path that reaches the same folder.
std::string handOverSocketName(const QString& folder);

// What a later start tells the user when the running copy is ending.
inline constexpr const char* kClosingText =
    "Quorvel is still closing its window. Start it again in a moment.";

// What a later start tells the user when another user's program holds the name the running copy
// is reached by: waiting never mends that.
inline constexpr const char* kOtherUserText =
    "Quorvel is already open, but it cannot be asked to come to the front: a program of another "
    "user of this computer holds the name through which it is reached. Switch to the open Quorvel "
    "window yourself. To have later starts bring it forward again, close Quorvel once that "
    "program has ended, and start it again.";

// What a later start tells the user when the running copy did not answer.
inline constexpr const char* kNotAnsweringText =
    "Quorvel is already open, but it does not answer. Wait a moment and start it again, or close "
    "the open Quorvel window first.";

}  // namespace quorvane
