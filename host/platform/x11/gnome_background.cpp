#include "host/platform/x11/gnome_background.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace host::platform::x11 {

bool GnomeBackground::sessionIsGnome()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString& name : desktop.split(':'))
        if (name.compare("GNOME", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool GnomeBackground::apply(const QString& file, const QString& option)
{
    const QString uri = file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // Without waiting: the settings daemon applies them by itself. The dark key is missing before GNOME 42;
    // that call fails on its own and changes nothing.
    bool started = QProcess::startDetached("gsettings", {"set", schema, "picture-uri", uri});
    QProcess::startDetached("gsettings", {"set", schema, "picture-uri-dark", uri});
    started = QProcess::startDetached("gsettings", {"set", schema, "picture-options", file.isEmpty() ? "none" : option}) &&
              started;
    return started;
}

} // namespace host::platform::x11
