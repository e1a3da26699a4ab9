#pragma once

#include <QString>

namespace host::platform::linux_desktop {

// The path that starts this program the way a user does. An installed program sits in a private folder with a
// link to it in the prefix's bin/; `launcherFromProgram` is where that link is, relative to the program's folder.
// When that link leads to `programPath`, the link is the answer (it stays valid when the private folder moves in
// an upgrade); otherwise `programPath` itself.
[[nodiscard]] QString InstalledLauncherPath(const QString& programPath, const QString& launcherFromProgram);

} // namespace host::platform::linux_desktop
