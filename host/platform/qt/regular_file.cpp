#include "host/platform/qt/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::platform {

std::unique_ptr<QFile> OpenRegularFile(const QString& file)
{
    if (file.isEmpty()) {
        return nullptr;
    }
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer. The type is then
    // read from the open descriptor, so what was checked is what gets read.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto device = std::make_unique<QFile>();
    if (!device->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return device;
}

bool IsRegularFile(const QString& file)
{
    struct stat info { };
    return !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace host::platform
