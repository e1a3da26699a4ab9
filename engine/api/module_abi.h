#pragma once

// The seam between the engine and the UI module (data/app.so). The engine loads the module, looks up its C entry
// point by kModuleEntryPointName and calls it once on the UI thread with the context below; the module builds its
// root view and returns it (null: no view, the host does not start). The context and everything it points to
// live as long as the engine; the engine deletes the returned view before it lets go of the module.
//
// Both sides link dusklane_engine_api; the module links nothing else of the host.

#include <cstddef>
#include <cstdint>

class QWidget;

namespace engine {
class BinaryMessenger;
class PluginRegistry;
} // namespace engine

extern "C" {

struct DusklaneModuleContext {
    std::uint32_t abiVersion;
    // The module's end of the messenger ("wallpaper/channel" and any other channel).
    engine::BinaryMessenger* messenger;
    // Filled by the host right after the entry point returns.
    engine::PluginRegistry* plugins;
    // The entry-point arguments: the program's command line without the program path, UTF-8.
    const char* const* arguments;
    std::size_t argumentCount;
    // The module's asset folder (UTF-8, absolute).
    const char* assetsPath;
    // Where the module's diagnostic lines go (the program's log): one whole line, UTF-8, without its line end;
    // safe from any thread. Null: the module keeps them on standard error.
    void (*log)(void* logTarget, const char* line, std::size_t size);
    void* logTarget;
};

using DusklaneModuleEntryPoint = QWidget* (*)(const DusklaneModuleContext* context);

} // extern "C"

namespace engine {
inline constexpr std::uint32_t kModuleAbiVersion = 2;
inline constexpr char kModuleEntryPointName[] = "dusklane_module_main";
} // namespace engine

// Put in front of the module's definition of the entry point.
#define DUSKLANE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
