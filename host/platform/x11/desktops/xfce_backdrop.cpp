#include "host/platform/x11/desktops/xfce_backdrop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QRegularExpression>

#include <map>
#include <set>

namespace host::platform::x11 {

namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kChannel = QStringLiteral("xfce4-desktop");

// xfdesktop's image styles.
int ImageStyle(FitMode fit)
{
    switch (fit) {
    case FitMode::Center:
        return 1;
    case FitMode::Tile:
        return 2;
    case FitMode::Stretch:
        return 3;
    case FitMode::Fit:
        return 4;
    case FitMode::Fill:
        return 5;
    case FitMode::Span:
        return 6;
    }
    return 5;
}
constexpr int kNoImage = 0;

QDBusMessage Call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                                          method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

bool Set(const QString& property, const QVariant& value)
{
    return Call("SetProperty", {kChannel, property, QVariant::fromValue(QDBusVariant(value))}).type() ==
           QDBusMessage::ReplyMessage;
}

// The backdrops xfdesktop lists: "/backdrop/screen<S>/monitor<name>" with their workspace numbers.
std::optional<std::map<QString, std::set<int>>> ListedBackdrops()
{
    const QDBusMessage reply = Call("GetAllProperties", {kChannel, QStringLiteral("/backdrop")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    std::map<QString, std::set<int>> listed;
    // A channel without properties under the base answers an error; that is a channel still empty.
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().first());
    static const QRegularExpression kImage(QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+)/workspace(\\d+)/last-image$"));
    for (auto p = properties.begin(); p != properties.end(); ++p)
        if (const auto match = kImage.match(p.key()); match.hasMatch())
            listed[match.captured(1)].insert(match.captured(2).toInt());
    return listed;
}

bool SetBackdrop(const QString& base, int workspace, const BackgroundPicture& picture)
{
    const QString prefix = base + QStringLiteral("/workspace%1/").arg(workspace);
    if (picture.file.isEmpty())
        return Set(prefix + "image-style", kNoImage);
    // The style first: the new picture is then loaded once, already in its place.
    return Set(prefix + "image-style", ImageStyle(picture.fit)) && Set(prefix + "last-image", picture.file);
}

} // namespace

bool XfceBackdrop::show(const std::vector<BackgroundPicture>& pictures)
{
    if (pictures.empty())
        return false;
    auto listed = ListedBackdrops();
    if (!listed) {
        // xfconf has nothing under /backdrop yet (xfdesktop has not run): its error says so, and the
        // properties are created by writing them.
        const QDBusMessage ping = Call("ListChannels", {});
        if (ping.type() != QDBusMessage::ReplyMessage)
            return false;
        listed.emplace();
    }
    std::set<int> workspaces;
    for (const auto& [base, numbers] : *listed)
        workspaces.insert(numbers.begin(), numbers.end());
    if (workspaces.empty())
        workspaces.insert(0);

    bool alike = true;
    for (const auto& p : pictures)
        alike = alike && p.file == pictures.front().file && p.fit == pictures.front().fit;

    std::set<QString> done;
    bool ok = true;
    for (const auto& picture : pictures) {
        bool found = false;
        for (const auto& [base, numbers] : *listed) {
            if (!base.endsWith(QStringLiteral("/monitor") + picture.monitor))
                continue;
            found = true;
            done.insert(base);
            for (const int w : numbers)
                ok = SetBackdrop(base, w, picture) && ok;
        }
        if (!found) {
            // A monitor xfdesktop has not listed yet (just plugged in): its backdrops are made.
            const QString base = QStringLiteral("/backdrop/screen0/monitor") + picture.monitor;
            for (const int w : workspaces)
                ok = SetBackdrop(base, w, picture) && ok;
        }
    }
    if (alike) {
        for (const auto& [base, numbers] : *listed)
            if (!done.count(base))
                for (const int w : numbers)
                    ok = SetBackdrop(base, w, pictures.front()) && ok;
    }
    return ok;
}

} // namespace host::platform::x11
