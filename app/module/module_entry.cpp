#include "engine/api/module_abi.h"
#include "module_services.h"
#include "services/module_plugins.h"
#include "temporary_root_view.h"
#include "workspace/native_desktop_service.h"

#include <type_traits>

DUSKLANE_MODULE_EXPORT QWidget* dusklane_module_main(const DusklaneModuleContext* context);

static_assert(std::is_same_v<decltype(&dusklane_module_main), DusklaneModuleEntryPoint>);

QWidget* dusklane_module_main(const DusklaneModuleContext* context)
{
    if (!context || context->abiVersion != engine::kModuleAbiVersion || !context->messenger)
        return nullptr;
    // The host fills the registry right after this returns; the services look their facilities up later.
    app::services::setPluginRegistry(context->plugins);
    // The channel client first: the root view's own handler of host calls, installed after it, wins until the
    // workspace installs its own at the end of its start-up restore.
    app::workspace::NativeDesktopService::instance().attach(*context->messenger);
    app::installServiceHooks();
    return new app::TemporaryRootView(*context->messenger);
}
