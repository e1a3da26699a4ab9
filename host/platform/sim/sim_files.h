#pragma once

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include <mutex>
#include <optional>
#include <string>

#include "host/platform/file_system.h"

namespace host::platform::sim {

// Windows paths mapped to a sandbox folder: drive X:\a\b is <sandbox>/x/a/b, \\server\share\a is
// <sandbox>/unc/server/share/a, lower-cased because Windows paths are case-insensitive. A path with a ".."
// part or without a drive maps to nothing. Files are real, so pictures are really decoded and bitmaps
// really written. Safe from any thread.
class SimFiles final : public FileSystem {
public:
    SimFiles();

    std::optional<std::u16string> tempPath() override;
    bool fileExists(std::u16string_view path) override;
    bool isRegularFile(std::u16string_view path) override;
    bool deleteFile(std::u16string_view path) override;
    bool moveFile(std::u16string_view from, std::u16string_view to) override;
    std::string localPath(std::u16string_view path) override;

    // test API
    void setTempPath(std::optional<std::u16string> path); // creates the folder; nothing = GetTempPathW fails
    bool createFolder(std::u16string_view path);
    bool writeFile(std::u16string_view path, const QByteArray& bytes); // creates parent folders
    bool writeImage(std::u16string_view path, const QImage& image, const char* format);
    [[nodiscard]] QImage readImage(std::u16string_view path);
    [[nodiscard]] QString sandbox() const;

private:
    QTemporaryDir m_root;
    mutable std::mutex m_mutex;
    std::optional<std::u16string> m_tempPath;
};

} // namespace host::platform::sim
