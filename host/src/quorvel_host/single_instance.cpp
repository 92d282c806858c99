#include "quorvel_host/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace quorvane {

namespace {

// The one request a later start sends, and the first copy's answer.
constexpr char kBringForward[] = "bring-forward\n";
constexpr char kBroughtForward[] = "ok\n";
// Longer lines are no request.
constexpr qint64 kMaxRequest = 64;

QString inFolder(const QString& folder, const char* name) {
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(name));
}

}  // namespace

QString userDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return folder;
}

SingleInstance::SingleInstance(const QString& folder)
    : socketPath(inFolder(folder, "quorvel.socket")), lockPath(inFolder(folder, "quorvel.lock")) {
  if (folder.isEmpty()) {
    std::cerr << "quorvel: no folder for the application's data; a second start is not told "
                 "from the first"
              << std::endl;
    return;
  }
  // A lock the kernel holds for the open file: it goes with the process however it ends, and
  // no other process (whatever its id or name) holds it by chance.
  const std::string path = lockPath.toStdString();
  lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
    // Who holds it, for a person looking; nothing reads it.
    const std::string holder = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lockFd, 0) == 0 && ::write(lockFd, holder.data(), holder.size()) < 0) {
      // Only informative.
    }
    return;
  }
  const int error = errno;
  if (lockFd >= 0 && error == EWOULDBLOCK) {
    ::close(lockFd);
    lockFd = -1;
    first = false;
    return;
  }
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
  std::cerr << "quorvel: the lock " << path << " cannot be taken (" << std::strerror(error)
            << "); a second start is not told from the first" << std::endl;
}

SingleInstance::~SingleInstance() {
  server.reset();
  if (lockFd >= 0) ::close(lockFd);
}

void SingleInstance::serve(std::function<void()> bringForward) {
  if (!first || lockFd < 0) return;
  server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a copy that ended without closing it; only the lock's holder gets here.
  QLocalServer::removeServer(socketPath);
  if (!server->listen(socketPath)) {
    std::cerr << "quorvel: later starts cannot reach this window: "
              << server->errorString().toStdString() << std::endl;
    server.reset();
    return;
  }
  QLocalServer* listening = server.get();
  QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, bringForward] {
    while (QLocalSocket* socket = listening->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, bringForward] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxRequest) socket->disconnectFromServer();
          return;
        }
        if (socket->readLine(kMaxRequest + 1) == kBringForward) {
          bringForward();
          socket->write(kBroughtForward);
        }
        socket->disconnectFromServer();
      });
    }
  });
}

bool SingleInstance::askToBringForward(int boundMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(boundMs)) return false;
  socket.write(kBringForward);
  if (!socket.waitForBytesWritten(boundMs)) return false;
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(boundMs)) answer += socket.readAll();
  return answer == kBroughtForward;
}

}  // namespace quorvane
