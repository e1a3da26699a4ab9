#include "support/x11/graphics_driver.h"

#include <dlfcn.h>

namespace testing_support {

void KeepGraphicsDriverLoaded()
{
    // RTLD_NODELETE: EGL's own dlclose of the driver then leaves it (and the libraries it needs) in place.
    static void* const driver = *DUSKLANE_SOFTWARE_GL_DRIVER
                                    ? dlopen(DUSKLANE_SOFTWARE_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)
                                    : nullptr;
    (void)driver;
}

} // namespace testing_support
