#include "engine/api/value.h"

#include <charconv>
#include <cmath>

namespace engine {

ValueMap::ValueMap(std::initializer_list<Entry> entries) : m_entries(entries)
{ }

void ValueMap::set(Value key, Value value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

void ValueMap::append(Value key, Value value)
{
    m_entries.emplace_back(std::move(key), std::move(value));
}

void ValueMap::reserve(std::size_t count)
{
    m_entries.reserve(count);
}

const Value* ValueMap::find(const Value& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

const Value* ValueMap::find(std::string_view key) const
{
    for (const auto& entry : m_entries) {
        if (const auto* text = entry.first.getIf<std::string>(); text && *text == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::size_t ValueMap::size() const
{
    return m_entries.size();
}
bool ValueMap::empty() const
{
    return m_entries.empty();
}
std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const
{
    return m_entries.begin();
}
std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const
{
    return m_entries.end();
}
bool ValueMap::operator==(const ValueMap& other) const
{
    return m_entries == other.m_entries;
}

namespace {

void appendDouble(std::string& out, double v)
{
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out += text;
    // Keep doubles recognisable: 5 would read as an int32.
    if (text.find_first_of(".e") == std::string_view::npos) {
        out += ".0";
    }
}

void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

template <class T>
void appendNumbers(std::string& out, const char* tag, const std::vector<T>& items)
{
    out += tag;
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out += ", ";
        }
        if constexpr (std::is_floating_point_v<T>) {
            appendDouble(out, static_cast<double>(items[i]));
        } else {
            out += std::to_string(items[i]);
        }
    }
    out += ']';
}

void append(std::string& out, const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Null:
        out += "null";
        break;
    case ValueKind::Bool:
        out += value.get<bool>() ? "true" : "false";
        break;
    case ValueKind::Int32:
        out += std::to_string(value.get<std::int32_t>());
        break;
    case ValueKind::Int64:
        out += std::to_string(value.get<std::int64_t>()) + "L";
        break;
    case ValueKind::Double:
        appendDouble(out, value.get<double>());
        break;
    case ValueKind::String:
        appendQuoted(out, value.get<std::string>());
        break;
    case ValueKind::Uint8List:
        appendNumbers(out, "u8", value.get<std::vector<std::uint8_t>>());
        break;
    case ValueKind::Int32List:
        appendNumbers(out, "i32", value.get<std::vector<std::int32_t>>());
        break;
    case ValueKind::Int64List:
        appendNumbers(out, "i64", value.get<std::vector<std::int64_t>>());
        break;
    case ValueKind::Float32List:
        appendNumbers(out, "f32", value.get<std::vector<float>>());
        break;
    case ValueKind::Float64List:
        appendNumbers(out, "f64", value.get<std::vector<double>>());
        break;
    case ValueKind::List: {
        out += '[';
        bool first = true;
        for (const auto& item : value.get<ValueList>()) {
            if (!first) {
                out += ", ";
            }
            first = false;
            append(out, item);
        }
        out += ']';
        break;
    }
    case ValueKind::Map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.get<ValueMap>()) {
            if (!first) {
                out += ", ";
            }
            first = false;
            append(out, key);
            out += ": ";
            append(out, item);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

std::string debugString(const Value& value)
{
    std::string out;
    append(out, value);
    return out;
}

} // namespace engine
