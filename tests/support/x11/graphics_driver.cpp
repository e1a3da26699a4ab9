#include "support/x11/graphics_driver.h"

#include <dlfcn.h>

namespace testing_support {

void KeepGraphicsDriverLoaded()
{
    // RTLD_NODELETE: EGL's own dlclose of the driver then leaves it (and the libraries it needs) in place. Mesa's
    // other drivers are hard links to the same file, which the loader maps once, so they are kept as well.
    static void* const driver = *DUSKLANE_SOFTWARE_GL_DRIVER
        ? dlopen(DUSKLANE_SOFTWARE_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)
        : nullptr;
    (void)driver;
}

} // namespace testing_support
