/*
 * Stores a JSON value as one variant and an object as a plain list of members. The position of the
 * filled variant alternative decides the type, and the typed reads, the comparison and the type
 * names all build on that. Arrays and objects sit behind shared pointers to const data, so copies
 * of a value share them, and a changed object has to be wrapped in a new value. Object lookups
 * walk the list from the front, which keeps insertion order at the price of linear time.
 */
#include "kit/json_value.h"

namespace app::kit {

namespace {
const JsonArray& emptyArray()
{
    // toArray returns a reference even for a wrong type, so the empty result needs an object that
    // outlives the call.
    static const JsonArray empty;
    return empty;
}

const JsonObject& emptyObject()
{
    static const JsonObject empty;
    return empty;
}
} // namespace

JsonValue::JsonValue(JsonArray value) : m_data(std::make_shared<const JsonArray>(std::move(value))) {}

// Defined here and not in the header because JsonObject is still incomplete where JsonValue is
// declared, and make_shared needs the whole type.
JsonValue::JsonValue(JsonObject value) : m_data(std::make_shared<const JsonObject>(std::move(value))) {}

JsonValue::Type JsonValue::type() const
{
    // The case numbers follow the order of the alternatives in m_data. Moving or inserting an
    // alternative there means changing these cases too.
    switch (m_data.index()) {
    case 0:
        return Type::Null;
    case 1:
        return Type::Bool;
    case 2:
        return Type::Integer;
    case 3:
        return Type::Real;
    case 4:
        return Type::String;
    case 5:
        return Type::Array;
    default:
        return Type::Object;
    }
}

bool JsonValue::toBool() const
{
    const bool* value = std::get_if<bool>(&m_data);
    return value ? *value : false;
}

qint64 JsonValue::toInteger() const
{
    const qint64* value = std::get_if<qint64>(&m_data);
    return value ? *value : 0;
}

double JsonValue::toReal() const
{
    if (const qint64* integer = std::get_if<qint64>(&m_data)) {
        // Integers beyond 2^53 in size may be rounded, as a double cannot hold each of them
        // exactly.
        return static_cast<double>(*integer);
    }
    const double* value = std::get_if<double>(&m_data);
    return value ? *value : 0.0;
}

QString JsonValue::toString() const
{
    const QString* value = std::get_if<QString>(&m_data);
    return value ? *value : QString();
}

const JsonArray& JsonValue::toArray() const
{
    const auto* value = std::get_if<std::shared_ptr<const JsonArray>>(&m_data);
    return value ? **value : emptyArray();
}

const JsonObject& JsonValue::toObject() const
{
    const auto* value = std::get_if<std::shared_ptr<const JsonObject>>(&m_data);
    return value ? **value : emptyObject();
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    // The kinds are compared before the contents, so 5 and 5.0 differ although toReal gives the
    // same number for both.
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case JsonValue::Type::Null:
        return true;
    case JsonValue::Type::Bool:
        return a.toBool() == b.toBool();
    case JsonValue::Type::Integer:
        return a.toInteger() == b.toInteger();
    case JsonValue::Type::Real:
        // By floating-point rules a NaN is unequal even to itself, so a value holding one does not
        // equal its own copy.
        return a.toReal() == b.toReal();
    case JsonValue::Type::String:
        return a.toString() == b.toString();
    case JsonValue::Type::Array:
        return a.toArray() == b.toArray();
    case JsonValue::Type::Object:
        return a.toObject() == b.toObject();
    }
    return false;
}

QString jsonTypeName(JsonValue::Type type)
{
    switch (type) {
    case JsonValue::Type::Null:
        return QStringLiteral("null");
    case JsonValue::Type::Bool:
        return QStringLiteral("boolean");
    case JsonValue::Type::Integer:
        return QStringLiteral("integer");
    case JsonValue::Type::Real:
        return QStringLiteral("number");
    case JsonValue::Type::String:
        return QStringLiteral("text");
    case JsonValue::Type::Array:
        return QStringLiteral("list");
    case JsonValue::Type::Object:
        return QStringLiteral("object");
    }
    return {};
}

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    // Going through set keeps keys unique: the members a=1, b=2, a=3 end up as a=3, b=2, with a
    // still in first place.
    for (const auto& [key, value] : members) {
        set(key, value);
    }
}

const JsonValue* JsonObject::find(const QString& key) const
{
    for (const auto& member : m_members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

JsonValue JsonObject::value(const QString& key) const
{
    const JsonValue* found = find(key);
    // A stored null and an absent key look the same here; find tells them apart.
    return found ? *found : JsonValue();
}

void JsonObject::set(const QString& key, JsonValue value)
{
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    // Appending may move the whole list, so pointers obtained from find must not be kept across a
    // call of set.
    m_members.emplace_back(key, std::move(value));
}

bool JsonObject::remove(const QString& key)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->first == key) {
            m_members.erase(it);
            // Leaving at once is right because keys are unique, and needed because the erase has
            // invalidated the iterator.
            return true;
        }
    }
    return false;
}

} // namespace app::kit
