#pragma once

namespace app::frame {

// Makes the kit's theme follow SettingsController: its accent colour and its UI scale (as the text scale). Applies
// the current values at once; calling it again does nothing more. The app root calls it before it builds pages.
void bindThemeToSettings();

} // namespace app::frame
