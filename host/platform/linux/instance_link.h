#pragma once

#include <QLocalServer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace host::platform::linux_desktop {

// The per-user single-instance lock and the link through which a second start reaches the first instance's
// main window. The lock is an advisory lock (flock) on a file in the user's runtime folder (mode 0700): the
// kernel drops it when its process ends, however it ends, so what the file holds never matters and a damaged
// or left-over file cannot keep the program from starting. The first instance listens on a local socket
// beside it that only the same user can open, and answers requests about its own windows.
class InstanceLink {
public:
    // What the first instance does for a request about its top-level window with a title.
    struct WindowState {
        bool visible = false;
        bool iconic = false;
    };
    struct Server {
        std::function<std::optional<WindowState>(const QString& title)> find;
        std::function<void(const QString& title, int showCommand)> show;
        std::function<void(const QString& title)> bringToFront;
    };

    // folder: where the lock and the socket live; empty: the user's runtime folder.
    explicit InstanceLink(QString folder = {});
    ~InstanceLink();
    InstanceLink(const InstanceLink&) = delete;
    InstanceLink& operator=(const InstanceLink&) = delete;

    enum class Acquire { Owned, HeldByAnother, Failed };
    // Takes the lock of a name; when it is ours, starts answering requests with the server's functions.
    Acquire acquire(const QString& name);
    void release();
    void setServer(Server server) { m_server = std::move(server); }

    // A second instance asking the holder of the lock (at most a second per request).
    [[nodiscard]] std::optional<WindowState> remoteFind(const QString& title);
    void remoteShow(const QString& title, int showCommand);
    void remoteBringToFront(const QString& title);

private:
    std::optional<QString> request(const QString& line);
    void answer();
    [[nodiscard]] QString socketPath() const;

    QString m_folder;
    QString m_name;
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_listener;
    Server m_server;
};

} // namespace host::platform::linux_desktop
