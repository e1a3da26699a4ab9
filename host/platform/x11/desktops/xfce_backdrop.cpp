#include "host/platform/x11/desktops/xfce_backdrop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <set>

#include "host/platform/x11/desktops/backdrop_drawn_watch.h"

namespace host::platform::x11 {

namespace {

constexpr int kCallTimeoutMs = 5000;
// A large picture takes xfdesktop a few seconds to load; past that the next change goes ahead regardless.
constexpr std::chrono::milliseconds kDrawnTimeout{5000};
// xfdesktop draws the changes of one burst in one or a few goes, close together.
constexpr std::chrono::milliseconds kDrawnQuiet{400};
const QString kChannel = QStringLiteral("xfce4-desktop");

// xfdesktop's image styles.
constexpr int kNoImage = 0;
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

QDBusMessage Call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

bool Set(const QString& property, const QVariant& value)
{
    return Call("SetProperty", {kChannel, property, QVariant::fromValue(QDBusVariant(value))}).type() ==
        QDBusMessage::ReplyMessage;
}

// Every property under /backdrop; nothing when xfconf cannot be reached.
std::optional<QVariantMap> BackdropProperties()
{
    const QDBusMessage reply = Call("GetAllProperties", {kChannel, QStringLiteral("/backdrop")});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }
    // A channel with nothing under /backdrop yet (xfdesktop never ran) answers an error; xfconf is there when it
    // still answers.
    if (Call("ListChannels", {}).type() == QDBusMessage::ReplyMessage) {
        return QVariantMap();
    }
    return std::nullopt;
}

// The backdrops xfdesktop lists: "/backdrop/screen<S>/monitor<name>" with their workspace numbers.
std::map<QString, std::set<int>> Listed(const QVariantMap& properties)
{
    static const QRegularExpression kImage(
        QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+)/workspace(\\d+)/last-image$"));
    std::map<QString, std::set<int>> listed;
    for (auto p = properties.begin(); p != properties.end(); ++p) {
        if (const auto match = kImage.match(p.key()); match.hasMatch()) {
            listed[match.captured(1)].insert(match.captured(2).toInt());
        }
    }
    return listed;
}

struct Write {
    QString property;
    QVariant value;
    bool shown; // on the workspace xfdesktop shows
};

} // namespace

bool XfceBackdrop::show(const std::vector<BackgroundPicture>& pictures)
{
    if (pictures.empty()) {
        return false;
    }
    BackdropDrawnWatch watch(m_displayName);
    const auto properties = BackdropProperties();
    if (!properties) {
        return false;
    }
    const auto listed = Listed(*properties);
    std::set<int> workspaces;
    for (const auto& [base, numbers] : listed) {
        workspaces.insert(numbers.begin(), numbers.end());
    }
    if (workspaces.empty()) {
        workspaces.insert(0);
    }
    // In single-workspace mode xfdesktop shows one workspace's backdrops on all of them.
    const int current = properties->value("/backdrop/single-workspace-mode").toBool()
        ? properties->value("/backdrop/single-workspace-number").toInt()
        : watch.currentWorkspace();

    std::vector<Write> styles, images;
    const auto backdrop = [&](const QString& base, int workspace, const BackgroundPicture& picture) {
        const QString prefix = base + QStringLiteral("/workspace%1/").arg(workspace);
        const auto add = [&](std::vector<Write>& to, const QString& property, const QVariant& value) {
            const auto held = properties->find(prefix + property);
            if (held == properties->end() || held.value() != value) {
                to.push_back({prefix + property, value, workspace == current});
            }
        };
        add(styles, "image-style", picture.file.isEmpty() ? kNoImage : ImageStyle(picture.fit));
        if (!picture.file.isEmpty()) {
            add(images, "last-image", picture.file);
        }
    };

    bool alike = true;
    for (const auto& p : pictures) {
        alike = alike && p.file == pictures.front().file && p.fit == pictures.front().fit;
    }
    std::set<QString> done;
    for (const auto& picture : pictures) {
        const QString base = QStringLiteral("/backdrop/screen0/monitor") + picture.monitor;
        bool found = false;
        for (const auto& [listedBase, numbers] : listed) {
            if (!listedBase.endsWith(QStringLiteral("/monitor") + picture.monitor)) {
                continue;
            }
            found = true;
            done.insert(listedBase);
            for (const int w : numbers) {
                backdrop(listedBase, w, picture);
            }
        }
        // A monitor xfdesktop has not listed yet (just plugged in): its backdrops are made.
        if (!found) {
            for (const int w : workspaces) {
                backdrop(base, w, picture);
            }
        }
    }
    // A picture for all monitors alike also goes to the monitors xfdesktop knows under names of its own.
    if (alike) {
        for (const auto& [base, numbers] : listed) {
            if (!done.count(base)) {
                for (const int w : numbers) {
                    backdrop(base, w, pictures.front());
                }
            }
        }
    }

    bool ok = true;
    for (const auto* phase : {&styles, &images}) {
        bool shown = false;
        for (const auto& write : *phase) {
            ok = Set(write.property, write.value) && ok;
            shown = shown || write.shown;
        }
        if (shown) {
            watch.waitForDrawn(kDrawnQuiet, kDrawnTimeout);
        }
    }
    return ok;
}

} // namespace host::platform::x11
