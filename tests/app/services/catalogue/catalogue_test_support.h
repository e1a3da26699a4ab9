#pragma once

#include "rest/rest_test_support.h"
#include "support/seeded_catalogue.h"

#include "kit/core/log.h"
#include "services/accounts/user_storage.h"
#include "services/catalogue/wallpaper_model.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QUrlQuery>

#include <filesystem>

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
    // Seeded once per process; the folder itself is made once per build of this binary.
    static std::filesystem::path seededTemplate(const dusklane::devserver::DevServerOptions& options)
    {
        static const std::filesystem::path seeded = test_support::seededCatalogue(options);
        return seeded;
    }
};

} // namespace app::testing
