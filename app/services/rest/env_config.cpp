/*
 * Parses key=value text into a map and holds the result in one process-wide object. load empties
 * its own map, waits for the whole file, runs the bytes through parse and hands the result to the
 * shared instance; value then looks keys up there. A key that was never set gives nullopt, while a
 * line such as "A=" gives an empty string.
 */
#include "services/rest/env_config.h"

#include "kit/core/file_ops.h"

#include <exception>

namespace app::services {

EnvConfig& EnvConfig::instance()
{
    return kit::singleton<EnvConfig>();
}

QHash<QString, QString> EnvConfig::parse(const QByteArray& text)
{
    QHash<QString, QString> values;
    const QString content = QString::fromUtf8(text);
    for (QString line : content.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // Covers both -1 (no "=") and 0 (nothing before it).
        if (equals <= 0) {
            continue;
        }
        const QString key = trimmed.left(equals).trimmed();
        QString value = trimmed.mid(equals + 1).trimmed();
        if (key.isEmpty()) {
            continue;
        }
        // A lone quote is its own first and last character, so the length check keeps it as the
        // value.
        if (value.size() >= 2) {
            const QChar first = value.front();
            if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
                value = value.mid(1, value.size() - 2);
            }
        }
        values.insert(key, value);
    }
    return values;
}

QCoro::Task<bool> EnvConfig::load(QString path)
{
    m_values.clear();
    QByteArray bytes;
    // Only the process-wide map is touched after the wait (a test may have replaced it meanwhile).
    try {
        auto pending1 = kit::readWholeFile(path);
        bytes = co_await std::move(pending1);
    } catch (const std::exception&) {
        // A missing or unreadable asset is not an error: the map simply has no keys.
        co_return false;
    }
    instance().setValues(parse(bytes));
    // An asset of blanks alone gives false, but one holding just "#" lines gives true with no
    // keys.
    co_return !bytes.trimmed().isEmpty();
}

std::optional<QString> EnvConfig::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace app::services
