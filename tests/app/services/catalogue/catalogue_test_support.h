#pragma once

#include "rest/rest_test_support.h"

#include "kit/log.h"
#include "services/user_storage.h"
#include "services/wallpaper_model.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QUrlQuery>

#include <filesystem>
#include <mutex>

namespace app::testing {

// Runs the event loop until `done` holds (a request started without being awaited has landed). The limit only
// keeps a broken test from hanging.
template <class Predicate>
bool waitFor(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The dev back end with a catalogue big enough for paging: 90 wallpapers (four of them video clips when ffmpeg
// is there), 124 tags, 6 collections. The catalogue is made once per test binary and copied into every test's
// own server folder, so each test starts from the same data without paying for the media again.
class CatalogueTest : public RestTest {
protected:
    static constexpr int kSeededWallpapers = 90;

    void configureServer(dusklane::devserver::DevServerOptions& options) override
    {
        options.seedWallpapers = kSeededWallpapers;
        options.seedVideos = 4;
        const std::filesystem::path seeded = seededTemplate(options);
        std::filesystem::copy(seeded, options.dataDir, std::filesystem::copy_options::recursive);
    }

    // Signs the demo user in (REST tokens) and selects a per-user folder for the library files.
    void signInWithFolder(const char* email = kUserEmail, const QString& userId = QStringLiteral("user-1"))
    {
        signIn(email);
        runTask(services::UserStorage::instance().init(userId));
    }

    // One server request's query as a map (tests compare the raw query too).
    static QString queryValue(const ServerRequest& request, const QString& key)
    {
        return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
    }

    static QStringList idsOf(const std::vector<services::WallpaperModel>& wallpapers)
    {
        QStringList ids;
        for (const auto& w : wallpapers) {
            ids.append(w.id);
        }
        return ids;
    }

    // The wallpaper id of seed number n ("wp-007").
    static QString seedId(int n) { return QStringLiteral("wp-%1").arg(n, 3, 10, QLatin1Char('0')); }

    QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(folder).relativeFilePath(it.next()));
        }
        files.sort();
        return files;
    }

private:
    // ctest runs every test in a process of its own, so the seeded catalogue is kept on disk beside the test
    // binaries, once per build of this binary (its time stamp names the folder). A lock keeps parallel test
    // processes from seeding it twice; a half-made folder is never taken, as it only gets its name when complete.
    static std::filesystem::path seededTemplate(const dusklane::devserver::DevServerOptions& options)
    {
        static std::filesystem::path seeded;
        static std::once_flag once;
        std::call_once(once, [&] {
            const QFileInfo binary(QCoreApplication::applicationFilePath());
            QString root = qEnvironmentVariable("DUSKLANE_BIN_DIR");
            if (root.isEmpty()) {
                root = binary.absolutePath();
            }
            const QString name = QStringLiteral("%1-seed-%2")
                                     .arg(binary.fileName())
                                     .arg(binary.lastModified().toMSecsSinceEpoch());
            const QString folder = root + QStringLiteral("/test-catalogues/") + name;
            QDir().mkpath(root + QStringLiteral("/test-catalogues"));
            QLockFile lock(folder + QStringLiteral(".lock"));
            lock.setStaleLockTime(0);
            lock.lock();
            if (!QFileInfo::exists(folder)) {
                const QString making = folder + QStringLiteral(".making");
                QDir(making).removeRecursively();
                dusklane::devserver::DevServerOptions seeding = options;
                seeding.dataDir = making.toStdString();
                dusklane::devserver::DevServer server(std::move(seeding));
                server.start();
                server.stop();
                QDir().rename(making, folder);
            }
            seeded = folder.toStdString();
        });
        return seeded;
    }
};

} // namespace app::testing
