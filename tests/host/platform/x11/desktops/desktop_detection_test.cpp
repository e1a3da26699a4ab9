// Which desktop's background the session gets, from the desktops it names and what runs on its bus.
#include <gtest/gtest.h>

#include "host/platform/x11/desktops/desktop_detection.h"

namespace host::testing {
namespace {

using platform::x11::DesktopSession;
using platform::x11::DetectDesktopBackground;

TEST(DesktopDetection, TheFirstKnownDesktopTheSessionNamesElseWhatRuns)
{
    struct Case {
        const char* names;
        const char* running;  // a bus name with an owner, or none
        const char* expected; // the background's name; empty: none
    };
    const Case cases[] = {
        {"GNOME", "", "GNOME"},
        {"ubuntu:GNOME", "", "GNOME"},
        {"Budgie:GNOME", "", "GNOME"},
        {"MATE", "", "MATE"},
        {"X-Cinnamon", "", "Cinnamon"},
        {"XFCE", "", "XFCE"},
        {"KDE", "", "KDE Plasma"},
        {"xfce", "", "XFCE"},
        // The named desktop wins over what else runs.
        {"MATE", "org.kde.plasmashell", "MATE"},
        // A session that names nothing known: an xfdesktop or a Plasma shell on the bus.
        {"", "org.xfce.xfdesktop", "XFCE"},
        {"openbox", "org.kde.plasmashell", "KDE Plasma"},
        {"LXQt", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " / " + c.running);
        DesktopSession session;
        session.names = QString(c.names).split(':', Qt::SkipEmptyParts);
        session.running = [&](const QString& name) { return name == QLatin1String(c.running); };
        const auto background = DetectDesktopBackground(session);
        EXPECT_EQ(background ? background->name() : QString(), QString(c.expected));
    }
}

} // namespace
} // namespace host::testing
