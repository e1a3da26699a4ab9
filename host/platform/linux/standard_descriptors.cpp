#include "host/platform/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace host::platform::linux_desktop {

void KeepStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            continue;
        }
        // open() takes the lowest free number, which is this one; anything else was not expected and goes.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::close(opened);
        }
    }
}

} // namespace host::platform::linux_desktop
