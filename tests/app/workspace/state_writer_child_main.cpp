// Changes the wallpaper state for ever, each change written to state.dat, and prints "wrote N" after each write
// landed. The kill-mid-write test kills it at random moments. Argument: the application-support folder.
#include "kit/core/standard_folders.h"
#include "services/accounts/user_storage.h"
#include "workspace/wallpaper_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> writeForEver()
{
    auto init = app::services::UserStorage::instance().init(QStringLiteral("user-1"));
    co_await std::move(init);
    auto& service = app::workspace::WallpaperService::instance();
    for (int i = 0;; ++i) {
        // Configs that grow and shrink, so the file's length changes from write to write.
        app::workspace::MonitorConfig config;
        config.monitorIndex = i % 7;
        config.type = QStringLiteral("image");
        config.path = QStringLiteral("/w/") + QString(i % 300, QLatin1Char('x')) + QStringLiteral(".jpg");
        service.putMonitorConfig(i % 7, config);
        service.setOffsetX(i);
        auto persisting = service.persistState();
        co_await std::move(persisting);
        std::printf("wrote %d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    app::kit::StandardFolders::instance().setApplicationSupport(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, [] { writeForEver(); });
    return QCoreApplication::exec();
}
