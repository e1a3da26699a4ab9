/*
 * A guard for a QObject ties a shared flag to the owner's destroyed() signal, and alive() reads
 * that flag and the QPointer; other guards ask whether their token has expired.
 */
#include "kit/core/liveness.h"

namespace app::kit {

struct LivenessGuard::Watch {
    std::shared_ptr<bool> going = std::make_shared<bool>(false);
    QMetaObject::Connection connection;

    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { QObject::disconnect(connection); }
};

LivenessGuard::LivenessGuard(const QObject* owner) : m_object(owner), m_usesObject(true)
{
    // With no owner m_object stays null, so the guard counts as dead from the start.
    if (!owner) {
        return;
    }
    auto watch = std::make_shared<Watch>();
    watch->connection =
        QObject::connect(const_cast<QObject*>(owner), &QObject::destroyed, [going = watch->going] { *going = true; });
    m_watch = std::move(watch);
}

bool LivenessGuard::alive() const
{
    if (!m_usesObject) {
        return !m_token.expired();
    }
    return !m_object.isNull() && !(m_watch && *m_watch->going);
}

} // namespace app::kit
