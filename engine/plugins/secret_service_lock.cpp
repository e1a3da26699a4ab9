/*
 * Reads the Locked property of the default collection over the session bus and turns the reply
 * into one boolean for the callback.
 */
#include "engine/plugins/secret_service_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace engine {

void askDefaultCollectionLocked(std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Without a session bus the callback runs here, before the function returns.
        done(false);
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // The watcher has no parent, so its handler has to delete it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *call;
                         // The error test comes first: a failed call or a reply of another type
                         // counts as not locked.
                         done(!reply.isError() && reply.value().variant().toBool());
                     });
}

} // namespace engine
