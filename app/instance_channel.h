// The channel through which a later start of the program hands its files to
// the one already running for the same user: a local socket in a directory
// only that user can reach.
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace app {

// Path of the socket: in the user's runtime directory, or in a private
// directory of the user's in the temporary directory; empty when neither is
// safe (not the user's own, or reachable by others).
std::string instanceSocketPath();

// The message that asks the running program to open `files` (absolute paths).
std::string openRequest(const std::vector<std::string>& files);
// The files of a message, or nothing when it is not a list of existing files.
std::optional<QStringList> parseOpenRequest(const QByteArray& message);

// Sends the files to a running program; true when it took them.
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

  QLocalServer* m_pServer; // the listening socket
};
