/*
 * Chooses "gpu,x11" when the folder has an entry whose name starts with renderD, and plain "x11"
 * otherwise.
 */
#include "host/platform/x11/video_output_choice.h"

#include <filesystem>
#include <system_error>

namespace host::platform::x11 {

std::string DefaultVideoOutput(const std::string& renderNodeFolder)
{
    std::error_code error;
    // With the error code, a missing or unreadable folder gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(renderNodeFolder, error)) {
        if (entry.path().filename().string().starts_with("renderD")) {
            return "gpu,x11";
        }
    }
    return "x11";
}

} // namespace host::platform::x11
