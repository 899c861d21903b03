// SPDX-License-Identifier: MIT
// The channel through which a later start of the program hands its files to
// the one already running for the same user on the same display: a local
// socket in a directory only that user can reach, named after the display.
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace app {

// The socket's file name for a graphical session: "quiltkit-instance", and
// the display's name ($WAYLAND_DISPLAY, else $DISPLAY; null or empty for
// none) after a "-", its characters other than letters, digits, ".", "_"
// and "-" made "_", so that programs on different displays never meet.
std::string instanceSocketName(const char* waylandDisplay, const char* display);

// Path of the socket for this process's display: in the user's runtime
// directory, or in a private directory of the user's in the temporary
// directory; empty when neither is safe (not the user's own, or reachable by
// others).
std::string instanceSocketPath();

// The message that asks the running program to open `files`, relative ones
// against `currentDirectory` (the sender's).
std::string openRequest(const std::string& currentDirectory, const std::vector<std::string>& files);
// The files of a message as absolute paths, or nothing when it is not an
// absolute directory followed by a list of existing files.
std::optional<QStringList> parseOpenRequest(const QByteArray& message);

// Sends the files (relative ones against this process's current directory)
// to a running program; true when it took them.
bool handFilesToRunningInstance(const std::vector<std::string>& files);

} // namespace app

// Listens for the files of later starts.
class InstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Starts listening; false when there is no safe socket path or it is taken.
  bool listen();

 signals:
  void filesRequested(const QStringList& files);

 private:
  void accept();
  void finish(QLocalSocket* socket);

  QLocalServer* m_server; // the listening socket
};
