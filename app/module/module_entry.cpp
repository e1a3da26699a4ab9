#include "engine/api/module_abi.h"
#include "kit/core/assets.h"
#include "kit/core/log.h"
#include "kit/core/standard_folders.h"
#include "kit/style/fonts.h"
#include "module_services.h"
#include "services/app/module_plugins.h"
#include "shell/app_root.h"
#include "ui_entry.h"
#include "workspace/native_desktop_service.h"

#include <QDebug>

#include <type_traits>

DUSKLANE_MODULE_EXPORT QWidget* dusklane_module_main(const DusklaneModuleContext* context);

static_assert(std::is_same_v<decltype(&dusklane_module_main), DusklaneModuleEntryPoint>);

QWidget* dusklane_module_main(const DusklaneModuleContext* context)
{
    if (!context || context->abiVersion != engine::kModuleAbiVersion || !context->messenger)
        return nullptr;
    // The host fills the registry right after this returns; the services look their facilities up later.
    app::services::setPluginRegistry(context->plugins);
    if (context->log) {
        // Into the program's log as well as standard error, as the README says.
        const auto write = context->log;
        void* const target = context->logTarget;
        app::kit::setLogSink([write, target](const QString& line) {
            const QByteArray bytes = line.toUtf8();
            write(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            qDebug().noquote() << line;
        });
    }
    const QString assets = context->assetsPath ? QString::fromUtf8(context->assetsPath) : QString();
    app::kit::setAssetsFolder(assets);
    if (!assets.isEmpty())
        app::kit::StandardFolders::instance().setAssets(assets);
    // The fonts load on a worker while the window is set up: the first frame does not wait for them.
    app::kit::startLoadingFonts();
    app::workspace::NativeDesktopService::instance().attach(*context->messenger);
    app::installServiceHooks();
    auto* view = new app::UiEntryView(assets, [] { return new app::frame::AppRoot(); });
    // The engine, which the log target belongs to, lets go of the view first.
    if (context->log)
        QObject::connect(view, &QObject::destroyed, [] { app::kit::setLogSink({}); });
    return view;
}
