/*
 * Holds the rules and the request record that test mode works with. fromJson turns a JSON object
 * into a checked rule, FaultInjector keeps rules in the order they were added, and take hands out
 * the first match while using up its count. RequestLog gathers one JSON entry per request. Both
 * classes guard their list with their own mutex, so they can be called from several threads.
 */
#include "devserver/detail/faults.h"

namespace dusklane::devserver {

// A missing or null member keeps the struct's default; the first bad one sets error and ends the
// reading.
std::optional<FaultRule> FaultRule::fromJson(const QJsonObject& obj, std::string& error)
{
    FaultRule rule;
    auto text = [&](const char* key, std::string& out) {
        const auto v = obj.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString()) {
            error = std::string(key) + " must be a text";
            return false;
        }
        out = v.toString().toStdString();
        return true;
    };
    auto integer = [&](const char* key, auto& out, double lo, double hi) {
        const auto v = obj.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        // A fraction such as 2.5 fails the comparison with its whole-number form, and the range
        // test runs before the narrowing cast below.
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()) || v.toDouble() < lo ||
            v.toDouble() > hi) {
            error = std::string(key) + " must be an integer in range";
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(v.toInteger());
        return true;
    };
    if (!text("method", rule.method) || !text("path", rule.path) || !text("body", rule.body) ||
        !text("content_type", rule.contentType) || !text("cache_control", rule.cacheControl) ||
        !integer("status", rule.status, 100, 599) || !integer("delay_ms", rule.delayMs, 0, 600000) ||
        !integer("truncate_bytes", rule.truncateBytes, 0, 1e12) || !integer("times", rule.times, -1, 1e9))
        return std::nullopt;
    const auto drop = obj.value("drop");
    if (!drop.isUndefined() && !drop.isNull()) {
        if (!drop.isBool()) {
            error = "drop must be a bool";
            return std::nullopt;
        }
        rule.drop = drop.toBool();
    }
    // take calls back() on the path, so a rule must never hold an empty one.
    if (rule.path.empty() || rule.path[0] != '/') {
        error = "path must start with /";
        return std::nullopt;
    }
    return rule;
}

void FaultInjector::add(FaultRule rule)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void FaultInjector::clear()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

std::optional<FaultRule> FaultInjector::take(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->method.empty() && it->method != method)
            continue;
        const bool prefix = it->path.back() == '*';
        const std::string_view want =
            prefix ? std::string_view(it->path).substr(0, it->path.size() - 1) : std::string_view(it->path);
        if (prefix ? path.compare(0, want.size(), want) != 0 : path != want)
            continue;
        // Copied first, because erase destroys the element. With times 2 the first hit leaves 1,
        // and the second reaches 0 and removes the rule.
        FaultRule hit = *it;
        if (it->times > 0 && --it->times == 0)
            m_rules.erase(it);
        return hit;
    }
    return std::nullopt;
}

void RequestLog::add(QJsonObject entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.append(std::move(entry));
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries = QJsonArray();
}

QJsonArray RequestLog::entries()
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller reads it without the lock while new entries arrive.
    return m_entries;
}

} // namespace dusklane::devserver
