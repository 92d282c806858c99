#include "quorvel_host/single_instance.h"

#include <iostream>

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

QString userRuntimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::SingleInstance(const QString& folder)
    : socketPath(inFolder(folder, "quorvel.socket")), lock(inFolder(folder, "quorvel.lock")) {
  if (folder.isEmpty()) {
    std::cerr << "quorvel: no runtime folder; a second start is not told from the first"
              << std::endl;
    return;
  }
  // Only a holder that is gone makes the lock stale, never the lock's age.
  lock.setStaleLockTime(0);
  if (lock.tryLock(0)) return;
  if (lock.error() == QLockFile::LockFailedError) {
    first = false;
    return;
  }
  std::cerr << "quorvel: the lock " << lock.fileName().toStdString()
            << " cannot be taken; a second start is not told from the first" << std::endl;
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::serve(std::function<void()> bringForward) {
  if (!first || !lock.isLocked()) return;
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
