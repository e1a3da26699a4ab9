#pragma once

#include "engine/api/module_abi.h"

#include <QString>

#include <memory>

namespace engine::detail {

// The loaded module file and its entry point.
class ModuleLibrary {
public:
    // Null with `error` naming what is missing (the file, or its entry point) or why loading failed.
    [[nodiscard]] static std::unique_ptr<ModuleLibrary> open(const QString& path, QString& error);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    [[nodiscard]] DusklaneModuleEntryPoint entryPoint() const { return m_entryPoint; }

private:
    ModuleLibrary(void* handle, DusklaneModuleEntryPoint entryPoint) : m_handle(handle), m_entryPoint(entryPoint) { }

    void* m_handle;
    DusklaneModuleEntryPoint m_entryPoint;
};

} // namespace engine::detail
