#pragma once

#include "engine/detail/module_library.h"

#include <QString>

#include <future>
#include <memory>

namespace engine::detail {

// The module's file opened on a worker thread, so that the dynamic loader's work on it (its libraries, its
// relocations) overlaps the host's own set-up instead of following it. The module's static initialisers build
// only plain values, so they may run on that thread.
class ModulePreload {
public:
    explicit ModulePreload(QString path);
    // Waits for a load still running: the worker never outlives its result.
    ~ModulePreload();
    ModulePreload(const ModulePreload&) = delete;
    ModulePreload& operator=(const ModulePreload&) = delete;

    // True once, for the path that was preloaded: `library` and `error` are then what ModuleLibrary::open gave
    // (waiting for it if need be). For any other path, or a second time, false: the caller opens the file itself.
    [[nodiscard]] bool take(const QString& path, std::unique_ptr<ModuleLibrary>& library, QString& error);

private:
    struct Result {
        std::unique_ptr<ModuleLibrary> library;
        QString error;
    };

    QString m_path;
    std::future<Result> m_result;
};

} // namespace engine::detail
