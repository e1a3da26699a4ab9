#pragma once

#include <QString>

#include "host/platform/file_system.h"

namespace host::platform::x11 {

// This machine's own files at their own (POSIX) paths. The temporary folder is per user and survives a restart
// ($XDG_CACHE_HOME/dusklane/tmp/), because a picture rendered there can stay the desktop's wallpaper.
class NativeFiles final : public FileSystem {
public:
    explicit NativeFiles(QString tempFolder = {});

    std::optional<std::u16string> tempPath() override;
    bool fileExists(std::u16string_view path) override;
    bool isRegularFile(std::u16string_view path) override;
    bool deleteFile(std::u16string_view path) override;
    bool moveFile(std::u16string_view from, std::u16string_view to) override;
    std::string localPath(std::u16string_view path) override;

private:
    QString m_temp;
};

} // namespace host::platform::x11
