#include "services/rest/download_service.h"

#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/hex_hash.h"
#include "kit/core/log.h"
#include "kit/core/replies_in_flight.h"
#include "kit/core/standard_folders.h"
#include "services/rest/api_client.h"
#include "services/rest/detail/http_exchange.h"
#include "services/rest/detail/no_cookie_jar.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace app::services {

namespace {

constexpr char kUrlErrorPrefix[] = "[DownloadService] Erro em getWallpaperUrlWithType: ";

kit::Failure raised(const QString& message)
{
    return kit::Failure(QStringLiteral("Exception: ") + message);
}

bool isWebScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

constexpr char kPartMarker[] = ".part-";

// The identity and state of a file on disk: the same inode, unchanged since it was written.
using Stamp = std::array<qint64, 5>;

// Only a regular file (not a link) of this account has one.
std::optional<Stamp> stampOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    return Stamp{static_cast<qint64>(info.st_dev), static_cast<qint64>(info.st_ino), static_cast<qint64>(info.st_size),
                 static_cast<qint64>(info.st_mtim.tv_sec), static_cast<qint64>(info.st_mtim.tv_nsec)};
}

// In the private temporary folder, a finished download is recorded next to it ("<file>.finished": the stamp the
// file had when its part file was renamed into place), so a later run can still tell it from anything else.
QString finishedRecordPath(const QString& target)
{
    return target + QStringLiteral(".finished");
}

std::optional<Stamp> readFinishedRecord(const QString& target)
{
    const QString path = finishedRecordPath(target);
    if (!stampOf(path)) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = file.read(256).trimmed().split(' ');
    if (fields.size() != 5) {
        return std::nullopt;
    }
    Stamp stamp{};
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        bool ok = false;
        stamp[i] = fields[static_cast<int>(i)].toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    return stamp;
}

// Written whole or not at all: through a part file of our own pattern, which the sweep removes if we are killed.
void writeFinishedRecord(const QString& target, const Stamp& stamp)
{
    const QString path = finishedRecordPath(target);
    const QString part =
        path + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate64(), 16);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    QByteArray text;
    for (const qint64 value : stamp) {
        text += (text.isEmpty() ? QByteArray() : QByteArray(" ")) + QByteArray::number(value);
    }
    const bool written = file.write(text + '\n') == text.size() + 1 && file.flush();
    file.close();
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
    }
}

// Removes the part files (ours: "<name>.part-<hex>") that a killed download left, except those in flight.
void sweepPartFiles(const QString& folder, const QSet<QString>& inFlight)
{
    static const QRegularExpression partName(QStringLiteral("\\.part-[0-9a-f]{1,16}$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (partName.match(name).hasMatch() && !inFlight.contains(path)) {
            QFile::remove(path);
        }
    }
}

// The part file of one download; touched only on the disk thread once the download has begun.
struct PartFile {
    QString partPath;
    QString targetPath;
    QFile file;
    QString error;
    qint64 written = 0;
};

void openPart(PartFile& part)
{
    QDir().mkpath(QFileInfo(part.targetPath).absolutePath());
    part.file.setFileName(part.partPath);
    if (!part.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        part.error = QStringLiteral("Cannot write the file: ") + part.file.errorString();
    }
}

void appendToPart(PartFile& part, const QByteArray& chunk)
{
    if (!part.error.isEmpty() || !part.file.isOpen()) {
        return;
    }
    if (part.file.write(chunk) != chunk.size()) {
        part.error = QStringLiteral("Cannot write the file: ") + part.file.errorString();
        return;
    }
    part.written += chunk.size();
}

// Renames the whole file into place (over whatever was there, a link included), or removes the part; gives the
// error that ended the download.
QString finishPart(PartFile& part, QString networkError)
{
    if (part.file.isOpen()) {
        if (!part.file.flush() && part.error.isEmpty()) {
            part.error = QStringLiteral("Cannot write the file: ") + part.file.errorString();
        }
        part.file.close();
    }
    QString error = networkError.isEmpty() ? part.error : networkError;
    if (error.isEmpty() &&
        std::rename(QFile::encodeName(part.partPath).constData(), QFile::encodeName(part.targetPath).constData()) !=
            0) {
        error = QStringLiteral("Cannot move the finished file into place");
    }
    if (!error.isEmpty()) {
        QFile::remove(part.partPath);
    }
    return error;
}

} // namespace

DownloadService& DownloadService::instance()
{
    return kit::singleton<DownloadService>();
}

DownloadService::DownloadService()
    : m_network(std::make_unique<QNetworkAccessManager>()), m_diskThread(std::make_unique<QThreadPool>())
{
    m_network->setCookieJar(new detail::NoCookieJar(m_network.get()));
    // Each redirect is checked: http and https only, never from https down to http.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    // One thread, so the writes of a download reach the file in order.
    m_diskThread->setMaxThreadCount(1);
}

DownloadService::~DownloadService() = default;

QString DownloadService::extensionFor(const WallpaperDownloadInfo& info)
{
    return info.type == QLatin1String("video") || info.url.toLower().contains(QLatin1String(".mp4"))
        ? QStringLiteral(".mp4")
        : QStringLiteral(".jpg");
}

QString DownloadService::fileNameFor(const QString& wallpaperId)
{
    // Anchored at the very end: "$" alone would also accept a final line break.
    static const QRegularExpression safe(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,128}")));
    if (wallpaperId != QLatin1String(".") && wallpaperId != QLatin1String("..") && safe.match(wallpaperId).hasMatch()) {
        return wallpaperId;
    }
    return kit::sha256Hex(wallpaperId);
}

QString DownloadService::privateTemporaryFolder()
{
    return kit::StandardFolders::instance().temporary() + QStringLiteral("/dusklane-") + QString::number(::geteuid());
}

QString DownloadService::targetPath(const QString& folder, const QString& wallpaperId, const QString& extension)
{
    // "/" is this platform's separator; a folder already ending in one (or in "\") gets none.
    const bool endsWithSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    return folder + (endsWithSeparator ? QString() : QStringLiteral("/")) + fileNameFor(wallpaperId) + extension;
}

QCoro::Task<WallpaperDownloadInfo> DownloadService::getWallpaperUrlWithType(QString wallpaperId)
{
    try {
        // The id is one path segment, whatever it holds. "." and ".." cannot be one (URLs decode "%2E", and the
        // segment would climb a level), so they name no wallpaper.
        if (wallpaperId == QLatin1String(".") || wallpaperId == QLatin1String("..")) {
            throw raised(QStringLiteral("Not a wallpaper id: ") + wallpaperId);
        }
        const QString path = QStringLiteral("/wallpapers/") +
            QString::fromLatin1(QUrl::toPercentEncoding(wallpaperId)) + QStringLiteral("/download");
        auto pending1 = ApiClient::instance().get(path);
        ApiResponse response = co_await std::move(pending1);
        if (response.statusCode != 200) {
            throw raised(QStringLiteral("Falha ao obter URL do wallpaper. StatusCode: ") +
                         (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
        }
        if (!response.isJson || !response.body.is_object()) {
            throw raised(QStringLiteral("The download answer is not a JSON object"));
        }
        const kit::Json url = response.body.value("url", kit::Json());
        const kit::Json type = response.body.value("type", kit::Json());
        if (!url.is_string()) {
            throw raised(QStringLiteral("The download answer has no text \"url\""));
        }
        if (!type.is_null() && !type.is_string()) {
            throw raised(QStringLiteral("The download answer's \"type\" is not a text"));
        }
        WallpaperDownloadInfo info{kit::toQString(url),
                                   type.is_null() ? QStringLiteral("static") : kit::toQString(type)};
        co_return info;
    } catch (const std::exception& error) {
        kit::logLine(QString::fromLatin1(kUrlErrorPrefix) + kit::errorText(error));
        throw;
    }
}

QCoro::Task<QString> DownloadService::downloadWallpaper(QString wallpaperId, QString targetFolder)
{
    QPointer<DownloadService> self(this);
    auto pending2 = getWallpaperUrlWithType(wallpaperId);
    WallpaperDownloadInfo info = co_await std::move(pending2);
    const QString extension = extensionFor(info);
    if (!self) {
        throw raised(QStringLiteral("Falha ao baixar wallpaper ") + wallpaperId + QStringLiteral(": cancelled"));
    }
    QThreadPool* disk = m_diskThread.get();
    QString folder = targetFolder;
    const bool sharedTemporary =
        QDir::cleanPath(folder) == QDir::cleanPath(kit::StandardFolders::instance().temporary());
    if (sharedTemporary) {
        // Others can write into the shared temporary folder; our downloads go to a folder only we can enter.
        folder = privateTemporaryFolder();
        QFuture<QString> preparing = QtConcurrent::run(disk, [folder] {
            QString reason;
            return kit::blocking::preparePrivateFolder(folder, &reason) ? QString() : reason;
        });
        const QString reason = co_await preparing;
        if (!self) {
            throw raised(QStringLiteral("Falha ao baixar wallpaper ") + wallpaperId + QStringLiteral(": cancelled"));
        }
        if (!reason.isEmpty()) {
            throw raised(QStringLiteral("Falha ao baixar wallpaper ") + wallpaperId + QStringLiteral(": ") +
                         QStringLiteral("The private temporary folder cannot be used: ") + reason);
        }
    }
    const QString target = targetPath(folder, wallpaperId, extension);
    const QString targetDir = QFileInfo(target).absolutePath();
    const bool sweep = !m_sweptFolders.contains(targetDir);
    m_sweptFolders.insert(targetDir);
    const QSet<QString> inFlight = m_partsInFlight;
    // Only in the folder that nobody else can enter does a record on disk count, across runs.
    const bool recorded = sharedTemporary;
    QFuture<std::pair<std::optional<Stamp>, std::optional<Stamp>>> checking =
        QtConcurrent::run(disk, [target, targetDir, sweep, inFlight, recorded] {
            if (sweep) {
                sweepPartFiles(targetDir, inFlight);
            }
            return std::make_pair(stampOf(target), recorded ? readFinishedRecord(target) : std::nullopt);
        });
    const auto [present, finishedBefore] = co_await checking;
    if (!self) {
        throw raised(QStringLiteral("Falha ao baixar wallpaper ") + wallpaperId + QStringLiteral(": cancelled"));
    }
    // Only a file this service finished, still as it left it, stands for the download.
    if (present && ((m_written.contains(target) && m_written.value(target) == *present) || finishedBefore == present)) {
        co_return target;
    }
    kit::logLine(QStringLiteral("[DownloadService] Iniciando download (") + extension + QStringLiteral(")..."));

    const auto fail = [&wallpaperId](const QString& error) {
        return raised(QStringLiteral("Falha ao baixar wallpaper ") + wallpaperId + QStringLiteral(": ") + error);
    };
    const QUrl url(info.url, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        throw fail(QStringLiteral("only http and https addresses can be downloaded"));
    }

    auto part = std::make_shared<PartFile>();
    part->targetPath = target;
    part->partPath = target + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate64(), 16);
    m_partsInFlight.insert(part->partPath);
    static_cast<void>(QtConcurrent::run(disk, [part, recorded] {
        if (recorded) {
            // Whatever is at the target now is about to be replaced; its record must not outlive it.
            QFile::remove(finishedRecordPath(part->targetPath));
        }
        openPart(*part);
    }));

    QNetworkRequest request(url);
    // Qt would add the system's language; the media server gets none of the user's.
    request.setRawHeader("Accept-Language", "*");
    request.setTransferTimeout(static_cast<int>(m_receiveTimeout.count()));
    QNetworkReply* reply = m_network->get(request);
    QPointer<QNetworkReply> guard(reply);
    kit::trackReplyInFlight(reply);
    auto refusedRedirect = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, url, refusedRedirect](const QUrl& next) {
        const QUrl resolved = url.resolved(next);
        if (isWebScheme(resolved) &&
            !(url.scheme() == QLatin1String("https") && resolved.scheme() == QLatin1String("http"))) {
            emit reply->redirectAllowed();
        } else {
            *refusedRedirect = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, part, disk] {
        QByteArray chunk = reply->readAll();
        static_cast<void>(QtConcurrent::run(disk, [part, chunk] { appendToPart(*part, chunk); }));
    });

    co_await reply;
    QString networkError;
    qint64 expectedLength = -1;
    if (!guard) {
        networkError = detail::networkErrorText(QNetworkReply::OperationCanceledError);
    } else {
        QByteArray rest = reply->readAll();
        if (!rest.isEmpty()) {
            static_cast<void>(QtConcurrent::run(disk, [part, rest] { appendToPart(*part, rest); }));
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*refusedRedirect) {
            networkError = QStringLiteral("Refused a redirect to another scheme");
        } else if (reply->error() != QNetworkReply::NoError && !detail::isHttpStatusError(reply->error())) {
            networkError = detail::networkErrorText(reply->error());
        } else if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
            networkError = QStringLiteral("The server answered with the status ") +
                (status.isValid() ? QString::number(status.toInt()) : QStringLiteral("none"));
        } else {
            bool ok = false;
            expectedLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (!ok) {
                expectedLength = -1;
            }
        }
        reply->deleteLater();
    }
    auto finishing = QtConcurrent::run(disk, [part, networkError, expectedLength, recorded] {
        QString error = networkError;
        // Qt may end a cut-off body without an error; the announced length tells. Only a shorter body counts:
        // after a redirect Qt keeps the redirect's own Content-Length when the final answer sends none.
        if (error.isEmpty() && expectedLength >= 0 && part->error.isEmpty() && part->written < expectedLength) {
            error = QStringLiteral("The download ended early (%1 of %2 bytes)").arg(part->written).arg(expectedLength);
        }
        QString finished = finishPart(*part, error);
        const std::optional<Stamp> stamp = finished.isEmpty() ? stampOf(part->targetPath) : std::nullopt;
        if (stamp && recorded) {
            writeFinishedRecord(part->targetPath, *stamp);
        }
        return std::make_pair(finished, stamp);
    });
    const auto [error, written] = co_await finishing;
    if (self) {
        m_partsInFlight.remove(part->partPath);
        if (written) {
            m_written.insert(target, *written);
        } else {
            m_written.remove(target);
        }
    }
    if (!error.isEmpty()) {
        throw fail(error);
    }
    co_return target;
}

} // namespace app::services
