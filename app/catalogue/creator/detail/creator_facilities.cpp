/*
 * Turns the host's callback-style file dialog and video thumbnail plugins into coroutines, and
 * makes up the file names for the stills. Each request looks its plugin up by type, fills in the
 * options and passes a callback that completes a promise; the coroutine waits on the matching
 * future. A missing plugin raises inside the coroutine, so the caller meets the failure when it
 * awaits the task. The stills folders live in one static table that all calls of stillPathFor()
 * share.
 */
#include "catalogue/creator/detail/creator_facilities.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/file_dialog.h"
#include "engine/api/plugins/video_thumbnail.h"
#include "kit/core/failure.h"
#include "kit/core/standard_folders.h"
#include "services/app/module_plugins.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app::catalogue::detail {

namespace {

// The type alone selects the plugin; `what` serves only the message, as in "the host offers no
// file dialog", and is read as Latin-1. A null registry and a missing plugin end in the same
// failure, so callers get a usable reference or an exception.
template <class Facility>
Facility& facility(const char* what)
{
    engine::PluginRegistry* registry = services::pluginRegistry();
    Facility* found = registry ? registry->find<Facility>() : nullptr;
    if (!found) {
        throw kit::Failure(QStringLiteral("the host offers no ") + QString::fromLatin1(what));
    }
    return *found;
}

// One private folder per temporary folder in use (tests change it), made on first use and kept: the stills
// outlive the page that made them.
QString stillsFolder()
{
    // No lock guards this table, so calls have to come from one thread.
    static QHash<QString, std::shared_ptr<QTemporaryDir>> folders;
    const QString temporary = kit::StandardFolders::instance().temporary();
    auto& folder = folders[temporary];
    // An entry is null on first use and invalid after a failed attempt, so a failure is tried
    // again on the next call.
    if (!folder || !folder->isValid()) {
        // QTemporaryDir does not create missing parent folders.
        QDir().mkpath(temporary);
        folder = std::make_shared<QTemporaryDir>(temporary + QStringLiteral("/dusklane-stills-XXXXXX"));
        // Without this the static table would delete the folders, stills included, when it is
        // destroyed at exit.
        folder->setAutoRemove(false);
    }
    if (!folder->isValid()) {
        throw kit::Failure(QStringLiteral("cannot make a folder for video stills in ") + temporary);
    }
    return folder->path();
}

} // namespace

QCoro::Task<QStringList> pickUploadFiles(QStringList extensions)
{
    engine::FileDialog& dialog = facility<engine::FileDialog>("file dialog");
    engine::FileDialog::Options options;
    options.multiple = true;
    engine::FileDialog::Filter filter;
    filter.label = "Images and videos";
    for (const QString& extension : extensions) {
        filter.extensions.push_back(extension.toStdString());
    }
    options.filters.push_back(std::move(filter));

    // The coroutine and the callback share the promise, so it lives until the host has answered.
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> chosen = promise->future();
    // Started before the request goes out, because the host may call back before openFiles()
    // returns; the future then already holds its answer.
    promise->start();
    dialog.openFiles(std::move(options), [promise](std::vector<std::string> paths) {
        QStringList list;
        for (const auto& path : paths) {
            list.append(QString::fromStdString(path));
        }
        // The result goes in before finish(), since a finished promise takes no more results.
        promise->addResult(list);
        promise->finish();
    });
    co_await chosen;
    co_return chosen.result();
}

QCoro::Task<bool> makeVideoStill(QString videoPath, QString destination, int width, int height, int quality)
{
    engine::VideoThumbnail& thumbnails = facility<engine::VideoThumbnail>("video thumbnails");
    engine::VideoThumbnail::Request request;
    request.videoPath = videoPath.toStdString();
    request.outputPath = destination.toStdString();
    request.width = width;
    request.height = height;
    request.quality = quality;

    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> written = promise->future();
    promise->start();
    thumbnails.createJpeg(std::move(request), [promise](std::optional<std::string> path) {
        // Only the presence of a path counts; the caller already knows the destination.
        promise->addResult(path.has_value());
        promise->finish();
    });
    co_await written;
    co_return written.result();
}

// Not a pure calculation: it may create the folder, and raises kit::Failure when that cannot be
// done.
QString stillPathFor(const QString& videoPath)
{
    // An unsigned hash: its "absolute value" is never out of range.
    const auto hash = static_cast<quint64>(qHash(videoPath));
    // The time keeps two stills of the same video apart: hash 42 at microsecond 1700000000000000
    // gives "thumb_42_1700000000000000.jpg".
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return stillsFolder() + QStringLiteral("/thumb_") + QString::number(hash) + QLatin1Char('_') +
        QString::number(micros) + QStringLiteral(".jpg");
}

} // namespace app::catalogue::detail
