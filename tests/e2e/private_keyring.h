#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace e2e {

// A D-Bus session of its own with an unlocked keyring (gnome-keyring's Secret Service), as a user's desktop
// session has: the program keeps its sign-in there across restarts, and no other test that shares the test
// session's keyring can remove or replace it meanwhile. Both processes end with the object.
class PrivateKeyring {
public:
    PrivateKeyring() = default;
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // The display the keyring's prompts show on (set before start; none by default).
    void setDisplay(const QString& display) { m_display = display; }
    // Starts the bus and the keyring (its files under `folder`); done when the keyring owns its name on the bus.
    // False with a reason in error().
    bool start(const QString& folder);
    // Starts the keyring again without its password, as after a login that did not unlock it: the login keyring
    // stays locked, and reading an entry asks the user to unlock it.
    bool restartLocked();
    // The environment of a program in this session.
    [[nodiscard]] const QProcessEnvironment& environment() const { return m_env; }
    // The bus address for DBUS_SESSION_BUS_ADDRESS.
    [[nodiscard]] const QString& address() const { return m_address; }
    [[nodiscard]] const QString& error() const { return m_error; }

private:
    [[nodiscard]] bool secretsOwned() const;
    bool startKeyring(bool unlock);

    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_error;
    QString m_display;
    QProcessEnvironment m_env;
};

} // namespace e2e
