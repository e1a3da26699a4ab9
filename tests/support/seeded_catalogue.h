#pragma once

#include "devserver/dev_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QString>

#include <filesystem>

namespace test_support {

// A dev back end's data folder seeded with `options`, to copy into each test's own server folder. ctest runs every
// test in a process of its own, so the catalogue is kept on disk beside the test binaries, once per build of this
// binary (its time stamp names the folder). A lock keeps parallel test processes from seeding it twice; a half-made
// folder is never taken, as it only gets its name when complete.
inline std::filesystem::path seededCatalogue(const dusklane::devserver::DevServerOptions& options)
{
    const QFileInfo binary(QCoreApplication::applicationFilePath());
    QString root = qEnvironmentVariable("DUSKLANE_BIN_DIR");
    if (root.isEmpty()) {
        root = binary.absolutePath();
    }
    const QString name =
        QStringLiteral("%1-seed-%2").arg(binary.fileName()).arg(binary.lastModified().toMSecsSinceEpoch());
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
    return folder.toStdString();
}

} // namespace test_support
