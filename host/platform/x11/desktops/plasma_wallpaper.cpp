#include "host/platform/x11/desktops/plasma_wallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace host::platform::x11 {

namespace {

constexpr int kCallTimeoutMs = 10000;

// The image wallpaper's FillMode (Qt Quick's Image.fillMode).
int FillMode(FitMode fit)
{
    switch (fit) {
    case FitMode::Stretch:
        return 0; // Stretch
    case FitMode::Fit:
        return 1; // PreserveAspectFit
    case FitMode::Tile:
        return 3; // Tile
    case FitMode::Center:
        return 6; // Pad
    case FitMode::Fill:
    case FitMode::Span:
        break;
    }
    return 2; // PreserveAspectCrop
}

// Every containment of every activity; a monitor's picture goes to the containments on the screen of that
// geometry, a picture for all (everywhere) to every one. A run that reaches none is an error.
constexpr const char* kScript = R"JS(
var all = desktops();
var reached = 0;
for (var i = 0; i < all.length; ++i) {
    var d = all[i];
    var p = null;
    if (everywhere) {
        p = pictures[0];
    } else if (d.screen >= 0) {
        var g = screenGeometry(d.screen);
        for (var j = 0; j < pictures.length && !p; ++j) {
            var q = pictures[j];
            if (g.x == q.x && g.y == q.y && g.width == q.width && g.height == q.height)
                p = q;
        }
    }
    if (!p)
        continue;
    if (p.image) {
        d.wallpaperPlugin = "org.kde.image";
        d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
        d.writeConfig("Image", p.image);
        d.writeConfig("FillMode", p.fillMode);
    } else {
        d.wallpaperPlugin = "org.kde.color";
        d.currentConfigGroup = ["Wallpaper", "org.kde.color", "General"];
        d.writeConfig("Color", "0,0,0");
    }
    ++reached;
}
if (!reached)
    throw new Error("no desktop took the wallpaper");
)JS";

} // namespace

QString PlasmaWallpaper::script(const std::vector<BackgroundPicture>& pictures)
{
    bool alike = true;
    QJsonArray list;
    for (const auto& p : pictures) {
        alike = alike && p.file == pictures.front().file && p.fit == pictures.front().fit;
        list.append(QJsonObject{
            {"x", p.rect.left},
            {"y", p.rect.top},
            {"width", p.rect.width()},
            {"height", p.rect.height()},
            {"image", p.file.isEmpty() ? QString() : QUrl::fromLocalFile(p.file).toString(QUrl::FullyEncoded)},
            {"fillMode", FillMode(p.fit)},
        });
    }
    // JSON is a script literal, but for the two line separators that older script engines refuse in strings.
    QString data = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    data.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return QStringLiteral("var pictures = %1;\nvar everywhere = %2;\n").arg(data, alike ? "true" : "false") +
        QString::fromUtf8(kScript);
}

bool PlasmaWallpaper::show(const std::vector<BackgroundPicture>& pictures)
{
    if (pictures.empty()) {
        return false;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript");
    message.setArguments({script(pictures)});
    // Plasma answers an error for a script that throws, and when its widgets are locked.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs).type() ==
        QDBusMessage::ReplyMessage;
}

} // namespace host::platform::x11
