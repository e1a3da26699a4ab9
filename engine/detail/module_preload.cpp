/*
 * Loads the module library on a worker started by the constructor and hands the outcome, library
 * or error, to the first take that names the same path.
 */
#include "engine/detail/module_preload.h"

namespace engine::detail {

ModulePreload::ModulePreload(QString path) : m_path(std::move(path))
{
    m_result = std::async(std::launch::async, [path = m_path] {
        Result result;
        result.library = ModuleLibrary::open(path, result.error);
        return result;
    });
}

ModulePreload::~ModulePreload()
{
    if (m_result.valid()) {
        m_result.wait();
    }
}

bool ModulePreload::take(const QString& path, std::unique_ptr<ModuleLibrary>& library, QString& error)
{
    if (!m_result.valid() || path != m_path) {
        return false;
    }
    // Waits for the worker, then leaves the future invalid, which makes a second take return
    // false.
    Result result = m_result.get();
    library = std::move(result.library);
    error = std::move(result.error);
    return true;
}

} // namespace engine::detail
