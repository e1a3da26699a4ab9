/*
 * Moves the saved state between memory and the current user's file. Each method takes the path
 * from UserStorage once, before its first suspension, and keeps to it even if the user changes
 * meanwhile. write serializes first and leaves the moment of writing to the serial writer, read
 * turns a load failure into an absent value, and remove deletes the file if there is one.
 */
#include "workspace/detail/wallpaper_state_file.h"

#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/accounts/user_storage.h"

#include <exception>

namespace app::workspace::detail {

namespace {

void log(const QString& text)
{
    kit::logLine(QStringLiteral("[WallpaperService] ") + text);
}

} // namespace

QCoro::Task<> WallpaperStateFile::write(SavedWallpaperState state) const
{
    auto& storage = services::UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    const QString path = storage.statePath();
    QByteArray bytes;
    try {
        // Serialized before the write is queued, so a state that cannot be serialized leaves the
        // existing file untouched.
        bytes = state.serialize();
    } catch (const std::exception& e) {
        log(QStringLiteral("Erro ao persistir estado: ") + kit::errorText(e));
        co_return;
    }
    // A write that starts after a sign-out or a switch of user must not land in the next user's file.
    kit::SerialFileWriter::Producer produce = [path, bytes]() -> std::optional<QByteArray> {
        const auto& current = services::UserStorage::instance();
        // Both tests are needed: after a sign-out the storage is not ready, while after a switch
        // of user it may be ready again with another path.
        if (!current.isReady() || current.statePath() != path) {
            return std::nullopt;
        }
        return bytes;
    };
    try {
        auto writing = kit::SerialFileWriter::instance().write(path, std::move(produce));
        co_await std::move(writing);
    } catch (const std::exception& e) {
        // The caller resumes normally after a failed write and learns nothing of it; the log line
        // is the one trace.
        log(QStringLiteral("Erro ao persistir estado: ") + kit::errorText(e));
    }
}

QCoro::Task<std::optional<SavedWallpaperState>> WallpaperStateFile::read() const
{
    auto& storage = services::UserStorage::instance();
    if (!storage.isReady()) {
        co_return std::nullopt;
    }
    const QString path = storage.statePath();
    // Carries the text out of the handler, because co_await is not allowed inside a catch block
    // and moving the file aside must be awaited.
    QString error;
    try {
        auto checking = kit::ownFileExists(path);
        if (!co_await std::move(checking)) {
            // A missing file is an ordinary case: it is neither logged as an error nor moved
            // aside.
            co_return std::nullopt;
        }
        auto reading = kit::readWholeFile(path);
        const QByteArray bytes = co_await std::move(reading);
        // Parsed inside the try, so damaged content is handled like a failed read.
        SavedWallpaperState state = SavedWallpaperState::parse(bytes);
        co_return state;
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    log(QStringLiteral("Erro ao carregar estado persistido: ") + error);
    // Kept aside, so the next write cannot destroy what may still be recovered by hand.
    auto moving = kit::moveAside(path, QStringLiteral("WallpaperService"));
    co_await std::move(moving);
    co_return std::nullopt;
}

QCoro::Task<> WallpaperStateFile::remove() const
{
    auto& storage = services::UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    const QString path = storage.statePath();
    try {
        auto checking = kit::fileExists(path);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto deleting = kit::deleteFile(path);
        co_await std::move(deleting);
        log(QStringLiteral("state.dat removido por reconciliação."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erro ao remover state.dat: ") + kit::errorText(e));
    }
}

} // namespace app::workspace::detail
