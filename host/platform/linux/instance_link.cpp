#include "host/platform/linux/instance_link.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host::platform::linux_desktop {
namespace {

// Long enough for a first copy whose loop is busy for a moment (starting a video, a busy machine); a copy that is
// stopped or hung still gets its answer in seconds.
constexpr int kRequestTimeoutMs = 5000;
constexpr qint64 kMaxRequestBytes = 1024;

QString Escape(const QString& title)
{
    return QString::fromLatin1(title.toUtf8().toBase64());
}
QString Unescape(const QString& text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// Only a process of the same user may drive our windows.
bool PeerIsSameUser(QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

InstanceLink::InstanceLink(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty()) {
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
}

InstanceLink::~InstanceLink()
{
    release();
}

QString InstanceLink::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

InstanceLink::Acquire InstanceLink::acquire(const QString& name)
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        return Acquire::Failed;
    }
    m_name = name;
    const QByteArray lockPath = QFile::encodeName(m_folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // a lock needs no write access
    }
    if (fd < 0) {
        return Acquire::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Acquire::HeldByAnother : Acquire::Failed;
    }
    m_lockFd = fd;
    // For a person looking at the file; nothing reads it back.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        (void)!::write(fd, pid.constData(), static_cast<std::size_t>(pid.size()));
    }

    QFile::remove(socketPath()); // left by a process that ended without cleaning up; the lock proves it is gone
    m_listener = std::make_unique<QLocalServer>();
    m_listener->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_listener.get(), &QLocalServer::newConnection, [this] { answer(); });
    if (!m_listener->listen(socketPath())) {
        m_listener.reset(); // still the only instance; a second start just cannot reach this one
    }
    return Acquire::Owned;
}

void InstanceLink::release()
{
    if (m_listener) {
        m_listener->close();
        m_listener.reset();
    }
    // The file stays: removing it could let a starting process lock a file of the same name that another one
    // has just opened and locked anew.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void InstanceLink::answer()
{
    while (QLocalSocket* socket = m_listener ? m_listener->nextPendingConnection() : nullptr) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                const QStringList words = QString::fromUtf8(socket->readLine(kMaxRequestBytes)).trimmed().split(' ');
                QString reply = QStringLiteral("ok");
                if (words.size() == 2 && words[0] == QLatin1String("find") && m_server.find) {
                    const auto state = m_server.find(Unescape(words[1]));
                    reply = state ? QStringLiteral("window %1 %2").arg(int(state->visible)).arg(int(state->iconic))
                                  : QStringLiteral("none");
                } else if (words.size() == 3 && words[0] == QLatin1String("show") && m_server.show) {
                    m_server.show(Unescape(words[1]), words[2].toInt());
                } else if (words.size() == 2 && words[0] == QLatin1String("front") && m_server.bringToFront) {
                    m_server.bringToFront(Unescape(words[1]));
                } else {
                    reply = QStringLiteral("error");
                }
                socket->write((reply + QLatin1Char('\n')).toUtf8());
                socket->flush();
            }
            if (socket->bytesAvailable() > kMaxRequestBytes) {
                socket->abort();
            }
        });
    }
}

std::optional<QString> InstanceLink::request(const QString& line)
{
    if (m_name.isEmpty() || m_lockFd >= 0) {
        return std::nullopt; // only another instance can be asked
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kRequestTimeoutMs)) {
        return std::nullopt;
    }
    socket.write((line + QLatin1Char('\n')).toUtf8());
    if (!socket.waitForBytesWritten(kRequestTimeoutMs)) {
        return std::nullopt;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kRequestTimeoutMs)) {
            return std::nullopt;
        }
    }
    return QString::fromUtf8(socket.readLine(kMaxRequestBytes)).trimmed();
}

std::optional<InstanceLink::WindowState> InstanceLink::remoteFind(const QString& title)
{
    const auto reply = request(QStringLiteral("find ") + Escape(title));
    if (!reply) {
        return std::nullopt;
    }
    const QStringList words = reply->split(' ');
    if (words.size() != 3 || words[0] != QLatin1String("window")) {
        return std::nullopt;
    }
    return WindowState{words[1] == QLatin1String("1"), words[2] == QLatin1String("1")};
}

void InstanceLink::remoteShow(const QString& title, int showCommand)
{
    request(QStringLiteral("show %1 %2").arg(Escape(title)).arg(showCommand));
}

void InstanceLink::remoteBringToFront(const QString& title)
{
    request(QStringLiteral("front ") + Escape(title));
}

} // namespace host::platform::linux_desktop
