#include "host/platform/x11/desktops/gsettings_background.h"

#include <QProcess>
#include <QUrl>

namespace host::platform::x11 {

namespace {

// The settings service answers within milliseconds; a hung one must not hold the platform thread for long.
constexpr int kWriteTimeoutMs = 5000;

QString Option(FitMode fit)
{
    switch (fit) {
    case FitMode::Span:
        return "spanned";
    case FitMode::Fill:
        return "zoom";
    case FitMode::Fit:
        return "scaled";
    case FitMode::Stretch:
        return "stretched";
    case FitMode::Center:
        return "centered";
    case FitMode::Tile:
        return "wallpaper";
    }
    return "zoom";
}

bool Write(const QString& schema, const QString& key, const QString& value)
{
    QProcess tool;
    tool.start("gsettings", {"set", schema, key, value});
    if (!tool.waitForFinished(kWriteTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

bool GSettingsBackground::show(const std::vector<BackgroundPicture>& pictures)
{
    if (pictures.empty()) {
        return false;
    }
    const BackgroundPicture& picture = pictures.front();
    QString value = picture.file;
    if (m_keys.pictureIsUri && !value.isEmpty()) {
        value = QUrl::fromLocalFile(value).toString(QUrl::FullyEncoded);
    }

    bool written = Write(m_keys.schema, m_keys.picture, value);
    if (written && !m_keys.darkPicture.isEmpty()) {
        Write(m_keys.schema, m_keys.darkPicture, value);
    }
    if (written && (!picture.file.isEmpty() || m_keys.hasNone)) {
        written = Write(m_keys.schema, m_keys.options, picture.file.isEmpty() ? QString("none") : Option(picture.fit));
    }
    return written;
}

} // namespace host::platform::x11
