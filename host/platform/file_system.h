#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::platform {

// Files at Windows paths. Safe from any thread.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // GetTempPathW: the user's temporary folder with a trailing backslash; nothing when it fails.
    [[nodiscard]] virtual std::optional<std::u16string> tempPath() = 0;
    [[nodiscard]] virtual bool fileExists(std::u16string_view path) = 0; // GetFileAttributesW succeeds
    // A file of data that can be opened for reading (not a folder, a pipe or a device), found out without
    // waiting on it.
    [[nodiscard]] virtual bool isRegularFile(std::u16string_view path) = 0;
    virtual bool deleteFile(std::u16string_view path) = 0; // DeleteFileW
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING: a file of that name is replaced.
    virtual bool moveFile(std::u16string_view from, std::u16string_view to) = 0;

    // Where the file at a Windows path really is on this machine, for libraries that open files by
    // their own means (decoders, players); empty when the path maps to nothing.
    [[nodiscard]] virtual std::string localPath(std::u16string_view path) = 0;
};

} // namespace host::platform
