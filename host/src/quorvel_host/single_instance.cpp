#include "quorvel_host/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>

namespace quorvane {

namespace {

// The one request a later start sends, and the first copy's answer.
constexpr char kBringForward[] = "bring-forward\n";
constexpr char kBroughtForward[] = "ok\n";
constexpr char kClosing[] = "closing\n";
// Longer lines are no request.
constexpr qint64 kMaxRequest = 64;
// How long a start waits to learn who holds the socket's name.
constexpr int kProbeBoundMs = 2000;

enum class LockState { Held, Busy, Unusable };

// Takes the lock file without following a link in its place and without writing to a file that
// is not its own: a link (to a file or to nowhere), a second name of another file, anything but a
// plain file is left as it is. In a folder that cannot be written, an existing lock file is still
// locked (a lock needs no write access).
LockState takeLockFile(const std::string& path, int& fd, std::string& why) {
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  bool writable = fd >= 0;
  const int openError = errno;
  if (fd < 0 && (openError == EROFS || openError == EACCES || openError == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  }
  if (fd < 0) {
    why = openError == ELOOP ? "it is a link" : std::strerror(openError);
    return LockState::Unusable;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    why = S_ISREG(status.st_mode) ? "it is a second name of another file" : "it is no plain file";
    ::close(fd);
    fd = -1;
    return LockState::Unusable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    fd = -1;
    if (error == EWOULDBLOCK) return LockState::Busy;
    why = std::strerror(error);
    return LockState::Unusable;
  }
  // Who holds it, for a person looking; nothing reads it.
  const std::string holder = std::to_string(::getpid()) + "\n";
  if (writable && ::ftruncate(fd, 0) == 0 && ::write(fd, holder.data(), holder.size()) < 0) {
    // Only informative.
  }
  return LockState::Held;
}

socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: the abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool peerIsThisUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

// Listens on the name; -1 with `error` when it cannot.
int listenOn(const std::string& name, int& error) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  sockaddr_un address;
  const socklen_t length = abstractAddress(name, address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class Holder { ThisUser, OtherUser, Unknown };

// A connection to the name's holder, sends and reads bounded by `boundMs` each; -1 when none.
int connectTo(const std::string& name, int boundMs, Holder& holder) {
  holder = Holder::Unknown;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const timeval bound{boundMs / 1000, (boundMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  sockaddr_un address;
  const socklen_t length = abstractAddress(name, address);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return -1;
  }
  holder = peerIsThisUser(fd) ? Holder::ThisUser : Holder::OtherUser;
  return fd;
}

// The folder's real path, also when it (or a folder above it) does not exist yet: the part that
// exists resolved, the rest as given.
QString realFolder(const QString& folder) {
  const QStringList parts = QDir::cleanPath(QDir(folder).absolutePath()).split('/');
  for (qsizetype kept = parts.size(); kept > 0; --kept) {
    const QString existing = parts.mid(0, kept).join('/');
    const QString real =
        QFileInfo(existing.isEmpty() ? QStringLiteral("/") : existing).canonicalFilePath();
    if (!real.isEmpty()) {
      return QDir::cleanPath(QStringList{real, parts.mid(kept).join('/')}.join('/'));
    }
  }
  return QDir::cleanPath(folder);
}

}  // namespace

QString userDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

std::string handOverSocketName(const QString& folder) {
  const QByteArray hash =
      QCryptographicHash::hash(realFolder(folder).toUtf8(), QCryptographicHash::Sha256).toHex();
  return "quorvel-" + std::to_string(::geteuid()) + "-" + hash.left(40).toStdString();
}

SingleInstance::SingleInstance(const QString& folder)
    : socketName(handOverSocketName(folder)),
      lockPath(folder.isEmpty() ? QString() : QDir(folder).filePath("quorvel.lock")) {
  // A lock the kernel holds for the open file: it goes with the process however it ends, and
  // no other process (whatever its id or name) holds it by chance.
  std::string lockProblem;
  const LockState lock = folder.isEmpty()
                             ? LockState::Unusable
                             : takeLockFile(lockPath.toStdString(), lockFd, lockProblem);
  if (lock == LockState::Busy) {
    ownRole = Role::Later;
    return;
  }
  const std::string lockText = folder.isEmpty() ? "there is no folder for the application's data"
                                                : "the lock " + lockPath.toStdString() +
                                                      " cannot be used (" + lockProblem + ")";
  if (lock == LockState::Unusable) {
    std::cerr << "quorvel: " << lockText << "; one copy is kept by the local socket alone"
              << std::endl;
  }
  int error = 0;
  listenFd = listenOn(socketName, error);
  if (listenFd >= 0) return;
  Holder holder = Holder::Unknown;
  if (error == EADDRINUSE) {
    const int probe = connectTo(socketName, kProbeBoundMs, holder);
    if (probe >= 0) ::close(probe);
    // A copy between binding and listening, or one too busy to accept, is still a copy.
    if (holder != Holder::OtherUser) {
      if (lockFd >= 0) ::close(lockFd);
      lockFd = -1;
      ownRole = Role::Later;
      return;
    }
  }
  const std::string socketText =
      holder == Holder::OtherUser
          ? "another user holds its local socket's name"
          : "its local socket cannot be opened (" + std::string(std::strerror(error)) + ")";
  if (lock == LockState::Held) {
    std::cerr << "quorvel: later starts cannot reach this window: " << socketText << std::endl;
    return;
  }
  ownRole = Role::Blocked;
  reason = QString::fromStdString(
      "Quorvel cannot start: it cannot make sure that it runs only once for your data: " +
      lockText + ", and " + socketText + ".");
}

SingleInstance::~SingleInstance() {
  listening.reset();
  connections.reset();
  if (listenFd >= 0) ::close(listenFd);
  if (lockFd >= 0) ::close(lockFd);
}

void SingleInstance::serve(std::function<bool()> bringForward) {
  if (ownRole != Role::First || listenFd < 0 || listening) return;
  connections = std::make_unique<QObject>();
  listening = std::make_unique<QSocketNotifier>(listenFd, QSocketNotifier::Read);
  QObject* owner = connections.get();
  const int fd = listenFd;
  QObject::connect(listening.get(), &QSocketNotifier::activated, owner, [owner, fd, bringForward] {
    for (;;) {
      const int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (accepted < 0) return;
      // Another user may reach the name too; only this user's starts are answered.
      if (!peerIsThisUser(accepted)) {
        ::close(accepted);
        continue;
      }
      auto* socket = new QLocalSocket(owner);
      if (!socket->setSocketDescriptor(accepted)) {
        ::close(accepted);
        delete socket;
        continue;
      }
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, bringForward] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxRequest) socket->disconnectFromServer();
          return;
        }
        if (socket->readLine(kMaxRequest + 1) == kBringForward) {
          socket->write(bringForward() ? kBroughtForward : kClosing);
        }
        socket->disconnectFromServer();
      });
    }
  });
}

void SingleInstance::stopServing() {
  listening.reset();
  connections.reset();
  if (listenFd >= 0) ::close(listenFd);
  listenFd = -1;
  // The process's end still waits for work in progress (its data's writes among them): the lock
  // is left to the kernel, which releases it when the process is gone, so no later start runs
  // beside what remains of this one.
  lockFd = -1;
}

SingleInstance::Answer SingleInstance::askToBringForward(int boundMs) {
  Holder holder = Holder::Unknown;
  const int fd = connectTo(socketName, boundMs, holder);
  // The lock is held but nobody listens: the running copy has stopped serving, it is ending.
  if (fd < 0) return Answer::closing;
  // Another user's program under this user's name: no answer will ever come through it.
  if (holder != Holder::ThisUser) {
    ::close(fd);
    return holder == Holder::OtherUser ? Answer::otherUser : Answer::none;
  }
  // A connection the running copy ends without an answer (its listening socket closed under the
  // request) is a copy that is ending; one it leaves unanswered is a copy that does not answer.
  bool ended = ::send(fd, kBringForward, sizeof kBringForward - 1, MSG_NOSIGNAL) !=
               static_cast<ssize_t>(sizeof kBringForward - 1);
  std::string answer;
  // Each read waits at most the bound; the answer is one short line.
  char buffer[kMaxRequest];
  while (!ended && answer.find('\n') == std::string::npos && answer.size() <= kMaxRequest) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      ended = answer.empty();
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer == kBroughtForward) return Answer::broughtForward;
  if (ended || answer == kClosing) return Answer::closing;
  return Answer::none;
}

}  // namespace quorvane
