#include "engine/detail/module_library.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace engine::detail {

std::unique_ptr<ModuleLibrary> ModuleLibrary::open(const QString& path, QString& error)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        error = QStringLiteral("the UI module is missing: %1").arg(path);
        return nullptr;
    }
    // RTLD_NODELETE: Qt keeps pointers into the module (meta-objects, posted events) that may outlive the engine,
    // so its code stays mapped after dlclose.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        error = QStringLiteral("the UI module cannot be loaded: %1")
                    .arg(reason ? QString::fromLocal8Bit(reason) : path);
        return nullptr;
    }
    void* symbol = dlsym(handle, kModuleEntryPointName);
    if (!symbol) {
        dlclose(handle);
        error = QStringLiteral("the UI module has no entry point %1: %2")
                    .arg(QString::fromLatin1(kModuleEntryPointName), path);
        return nullptr;
    }
    return std::unique_ptr<ModuleLibrary>(
        new ModuleLibrary(handle, reinterpret_cast<DusklaneModuleEntryPoint>(symbol)));
}

ModuleLibrary::~ModuleLibrary() { dlclose(m_handle); }

} // namespace engine::detail
