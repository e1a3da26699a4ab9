#include "host/platform/linux/autostart_registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "host/platform/linux/installed_launcher.h"
#include "host/shell/startup_run_value.h"

namespace host::platform::linux_desktop {
namespace {

bool SameKey(std::u16string_view a, std::u16string_view b)
{
    return QString::fromStdU16String(std::u16string(a))
               .compare(QString::fromStdU16String(std::u16string(b)), Qt::CaseInsensitive) == 0;
}

// An Exec argument in double quotes: inside them ", `, $ and \ are escaped with a backslash, % is doubled, and
// the whole value is then escaped as a desktop-entry string (each backslash doubled).
QString QuoteExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');
        }
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString UnquoteExecArgument(QString value)
{
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"'))) {
        return value;
    }
    QString plain;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 2 < value.size()) {
            ++i;
        } else if (value[i] == QLatin1Char('%') && i + 2 < value.size() && value[i + 1] == QLatin1Char('%')) {
            ++i;
        }
        plain += value[i];
    }
    return plain;
}

class AutostartKey final : public RegistryKey {
public:
    AutostartKey(QString folder, bool writable) : m_folder(std::move(folder)), m_writable(writable) { }

    std::optional<std::u16string> getString(std::u16string_view name, std::size_t bufferChars) override
    {
        QFile file(pathOf(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.startsWith("Exec=")) {
                continue;
            }
            const std::u16string data =
                u"\"" + UnquoteExecArgument(QString::fromUtf8(line.mid(5))).toStdU16String() + u"\"";
            if (data.size() + 1 > bufferChars) {
                return std::nullopt;
            }
            return data;
        }
        return std::nullopt;
    }
    std::optional<std::uint32_t> getDword(std::u16string_view) override { return std::nullopt; }

    bool setString(std::u16string_view name, std::u16string_view data) override
    {
        if (!m_writable) {
            return false;
        }
        // The value names the program alone, in quotes; on Linux the path itself may hold quotes.
        QString program = QString::fromStdU16String(std::u16string(data));
        if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) && program.endsWith(QLatin1Char('"'))) {
            program = program.mid(1, program.size() - 2);
        }
        if (program.isEmpty()) {
            return false;
        }
        // A line break would end the entry's line and let the rest become keys of its own.
        for (const QChar c : program) {
            if (c.category() == QChar::Other_Control) {
                return false;
            }
        }
        // Installed, the entry names the link in bin/ rather than the private folder behind it.
        const QString exec =
            QuoteExecArgument(InstalledLauncherPath(program, QStringLiteral(DUSKLANE_LAUNCHER_FROM_PROGRAM)));
        QSaveFile file(pathOf(name));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        const QByteArray entry =
            "[Desktop Entry]\nType=Application\nName=" + QString::fromStdU16String(std::u16string(name)).toUtf8() +
            "\nExec=" + exec.toUtf8() + "\nX-GNOME-Autostart-enabled=true\n";
        return file.write(entry) == entry.size() && file.commit();
    }
    bool setDword(std::u16string_view, std::uint32_t) override { return false; }

    Deletion deleteValue(std::u16string_view name) override
    {
        if (!m_writable) {
            return Deletion::Failed;
        }
        QFile file(pathOf(name));
        if (!file.exists()) {
            return Deletion::NotFound;
        }
        return file.remove() ? Deletion::Deleted : Deletion::Failed;
    }

private:
    [[nodiscard]] QString pathOf(std::u16string_view name) const
    {
        QString file = QString::fromStdU16String(std::u16string(name)).toLower();
        file.replace(QLatin1Char('/'), QLatin1Char('_'));
        return m_folder + QLatin1Char('/') + file + QStringLiteral(".desktop");
    }

    QString m_folder;
    bool m_writable;
};

} // namespace

AutostartRegistry::AutostartRegistry(Registry& base, QString folder) : m_base(base), m_folder(std::move(folder))
{
    if (m_folder.isEmpty()) {
        m_folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    }
}

std::unique_ptr<RegistryKey> AutostartRegistry::openCurrentUser(std::u16string_view subkey, Access access)
{
    if (!SameKey(subkey, host::kRunKey)) {
        return m_base.openCurrentUser(subkey, access);
    }
    const bool writable = access != Access::Read;
    if (writable && !QDir().mkpath(m_folder)) {
        return nullptr;
    }
    return std::make_unique<AutostartKey>(m_folder, writable);
}

} // namespace host::platform::linux_desktop
