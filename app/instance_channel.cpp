// SPDX-License-Identifier: MIT
// The single-instance channel: message format, socket path, client and server.
#include "app/instance_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kHeader = "quiltkit-open 1\n";     // first line of every message
constexpr const char* kEnd = "\n\n";                     // last file's line end and the empty line
constexpr const char* kSocketName = "quiltkit-instance"; // socket file name, before the display's
constexpr const char* kAccepted = "accepted\n";          // reply when the files were taken
constexpr const char* kIgnored = "ignored\n";            // reply to anything else
constexpr qint64 kMaxMessage = 1 << 20;                  // bytes a message may have
constexpr int kReplyTimeoutMs = 5000;                    // how long either side waits for the other
constexpr int kProbeTimeoutMs = 500;                     // how long a start waits for an older server
constexpr mode_t kPrivateMode = 0700;                    // a directory only its owner reaches

} // namespace

namespace app {

namespace {

// Whether `path` is a real directory of this user that nobody else can enter.
bool privateDirectory(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

// This process's current directory; "/" when it cannot be had.
std::string currentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

} // namespace

std::string instanceSocketName(const char* waylandDisplay, const char* display) {
  const char* name = waylandDisplay != nullptr && *waylandDisplay != '\0' ? waylandDisplay : display;
  std::string socket = kSocketName;
  if (name == nullptr || *name == '\0') return socket;
  socket += '-';
  for (const char* c = name; *c != '\0'; ++c) {
    const bool safe = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' ||
                      *c == '_' || *c == '-';
    socket += safe ? *c : '_';
  }
  return socket;
}

std::string instanceSocketPath() {
  const std::string name = instanceSocketName(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
    if (privateDirectory(runtime)) return std::string(runtime) + "/" + name;
  const char* temp = std::getenv("TMPDIR");
  std::string directory =
      std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/quiltkit-" + std::to_string(getuid());
  mkdir(directory.c_str(), kPrivateMode); // fails harmlessly when it exists; checked next
  return privateDirectory(directory) ? directory + "/" + name : std::string();
}

std::string openRequest(const std::string& currentDirectory, const std::vector<std::string>& files) {
  std::string message = kHeader + currentDirectory + "\n";
  for (const std::string& file : files) message += file + "\n";
  return message + "\n"; // an empty line ends the list
}

std::optional<QStringList> parseOpenRequest(const QByteArray& message) {
  if (!message.startsWith(kHeader) || !message.endsWith(kEnd)) return std::nullopt;
  const QByteArray list = message.mid(qsizetype(std::strlen(kHeader)));
  if (list.size() < qsizetype(std::strlen(kEnd))) return std::nullopt; // no file at all
  QList<QByteArray> lines = list.chopped(qsizetype(std::strlen(kEnd))).split('\n');
  const QString directory = QString::fromUtf8(lines.takeFirst());
  if (lines.isEmpty() || !QFileInfo(directory).isAbsolute()) return std::nullopt;
  QStringList files;
  for (const QByteArray& line : lines) {
    const QString path = QString::fromUtf8(line);
    const QFileInfo info(QDir(directory).absoluteFilePath(path));
    if (path.isEmpty() || !info.isFile()) return std::nullopt;
    files.push_back(QDir::cleanPath(info.absoluteFilePath()));
  }
  return files;
}

bool handFilesToRunningInstance(const std::vector<std::string>& files) {
  const std::string path = instanceSocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      writeAll(fd, openRequest(currentDirectory(), files))) {
    pollfd wait{fd, POLLIN, 0};
    char reply[16] = {};
    if (poll(&wait, 1, kReplyTimeoutMs) == 1 && read(fd, reply, sizeof reply - 1) > 0)
      taken = std::strcmp(reply, kAccepted) == 0;
  }
  close(fd);
  return taken;
}

} // namespace app

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  const QString path = QString::fromStdString(app::instanceSocketPath());
  if (path.isEmpty()) return false;
  if (m_server->listen(path)) return true;
  // A socket file left by a program that ended without removing it: nobody answers on it.
  QLocalSocket probe;
  probe.connectToServer(path);
  if (probe.waitForConnected(kProbeTimeoutMs)) return false; // another program listens
  QLocalServer::removeServer(path);
  return m_server->listen(path);
}

void InstanceServer::accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    // Only this user's programs may ask (the socket's directory already keeps others out).
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != getuid()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() > kMaxMessage)
        socket->abort();
      else if (socket->peek(socket->bytesAvailable()).endsWith(kEnd))
        finish(socket);
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kReplyTimeoutMs, socket, [socket] { socket->abort(); });
  }
}

void InstanceServer::finish(QLocalSocket* socket) {
  const std::optional<QStringList> files = app::parseOpenRequest(socket->readAll());
  socket->write(files ? kAccepted : kIgnored);
  socket->flush();
  socket->disconnectFromServer();
  if (files) emit filesRequested(*files);
}
