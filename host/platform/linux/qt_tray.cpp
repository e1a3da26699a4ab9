/*
 * Keeps tray icons in a map keyed by window and id, turns clicks on them into messages posted to
 * the owning window, and runs popup menus at a point. Adding an icon first reserves its key with a
 * null entry; the icon itself is built once the window's first frame is up, and it gets its
 * picture when that is decoded. A wait that ends after the entry was deleted finds no key or no
 * icon and does nothing.
 */
#include "host/platform/linux/qt_tray.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include "host/platform/host_windows.h"
#include "host/platform/linux/qt_host_windows.h"

namespace host::platform::linux_desktop {

QtTray::~QtTray()
{
    // The application object is their parent and would outlive the tray, while their click
    // handlers hold this; entries still waiting are null, which delete accepts.
    for (auto& [key, icon] : m_icons) {
        delete icon;
    }
}

bool QtTray::addIcon(const TrayIconData& data)
{
    const Key key{data.window, data.id};
    if (!m_windows.isWindow(data.window) || m_icons.count(key)) {
        return false;
    }
    // The key is reserved before the wait starts, since whenFrameShown may run the callback at
    // once and that callback needs to find the entry.
    m_icons[key] = nullptr;
    // Making the icon waits for D-Bus and X round trips (the notification area's watcher, the tray selection):
    // after the window's first frame, not before it.
    m_windows.whenFrameShown(data.window, &m_context, [this, key, data] {
        const auto it = m_icons.find(key);
        if (it != m_icons.end() && !it->second) {
            it->second = makeIcon(data);
        }
    });
    return true;
}

QSystemTrayIcon* QtTray::makeIcon(const TrayIconData& data)
{
    auto* icon = new QSystemTrayIcon(QCoreApplication::instance());
    icon->setObjectName(QString::fromLatin1(kIconObjectName));
    if (data.flags & kNifTip) {
        icon->setToolTip(QString::fromStdU16String(data.tip.substr(0, 127)));
    }
    if (data.flags & kNifMessage) {
        const Message base{data.window, data.callbackMessage, data.id, 0};
        QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                         [this, base](QSystemTrayIcon::ActivationReason reason) {
                             Message message = base;
                             switch (reason) {
                             case QSystemTrayIcon::DoubleClick:
                                 message.lParam = kWmLButtonDblClk;
                                 break;
                             case QSystemTrayIcon::Context:
                                 message.lParam = kWmRButtonUp;
                                 break;
                             case QSystemTrayIcon::Trigger:
                                 message.lParam = kWmLButtonUp;
                                 break;
                             default:
                                 return;
                             }
                             // Posted, not sent, so a handler that deletes the icon does not do so
                             // inside the icon's own signal.
                             m_windows.postMessage(message);
                         });
    }
    if (data.flags & kNifIcon) {
        // Shown with its picture (at once when it is decoded): a tray entry without one would be blank.
        m_windows.withAppIcon(icon, [icon](const QIcon& picture) {
            icon->setIcon(picture);
            icon->show();
        });
    } else {
        icon->show();
    }
    return icon;
}

bool QtTray::deleteIcon(WindowId window, std::uint32_t id)
{
    const auto it = m_icons.find({window, id});
    if (it == m_icons.end()) {
        return false;
    }
    if (it->second) {
        it->second->hide();
        delete it->second;
    }
    m_icons.erase(it);
    return true;
}

// Counts an icon still waiting for its window's first frame as shown, as long as the desktop has a
// notification area.
bool QtTray::iconShown(WindowId window, std::uint32_t id)
{
    return m_icons.count({window, id}) > 0 && QSystemTrayIcon::isSystemTrayAvailable();
}

Point QtTray::cursorPos()
{
    const QPoint pos = QCursor::pos();
    return {pos.x(), pos.y()};
}

// Blocks in the menu's own event loop. Picking the item with id 5 returns 5 with kTpmReturnCmd and
// 1 without it; dismissing the menu returns 0.
std::uint32_t QtTray::trackPopupMenu(const PopupMenu& menu, std::uint32_t flags, Point at, WindowId owner)
{
    QMenu popup(m_windows.widget(owner));
    popup.setObjectName(QString::fromLatin1(kMenuObjectName));
    for (const auto& item : menu.items) {
        if (item.separator) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromStdU16String(item.text));
        action->setData(item.id);
        if (item.id == menu.defaultItem) {
            QFont font = action->font();
            font.setBold(true); // how a default item looks
            action->setFont(font);
            popup.setDefaultAction(action);
        }
    }
    QAction* chosen = popup.exec(QPoint(at.x, at.y));
    if (!chosen) {
        return 0;
    }
    return (flags & kTpmReturnCmd) ? chosen->data().toUInt() : 1;
}

} // namespace host::platform::linux_desktop
