#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace app::services {

// The configuration asset `.env`: one key=value pair per line, read once by the UI entry before any service starts
// and kept for the run, never written. A missing, empty or unreadable asset leaves the map without keys.
class EnvConfig {
public:
    static EnvConfig& instance();

    // Blank lines and lines starting with "#" are skipped; a line is split at its first "="; key and value are
    // trimmed; one pair of matching quotes around the value is removed; CRLF line ends are accepted. A line
    // without "=" or with an empty key is ignored. A later line with the same key wins.
    [[nodiscard]] static QHash<QString, QString> parse(const QByteArray& text);

    // Reads the asset at `path` into the map. False (and no keys) when it is missing, empty or unreadable.
    QCoro::Task<bool> load(QString path);
    void setValues(QHash<QString, QString> values) { m_values = std::move(values); }

    [[nodiscard]] std::optional<QString> value(const QString& key) const;
    [[nodiscard]] const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

} // namespace app::services
