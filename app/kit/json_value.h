#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace app::kit {

class JsonObject;
class JsonValue;
using JsonArray = std::vector<JsonValue>;

// A JSON value that keeps what the data files and the back end rely on: integers and reals stay distinct kinds
// (5 is an integer, 5.0 a real) and object members keep their order. Values are immutable once built and cheap to
// copy (arrays and objects are shared).
class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : m_data(value) {}
    JsonValue(int value) : m_data(static_cast<qint64>(value)) {}
    JsonValue(long value) : m_data(static_cast<qint64>(value)) {}
    JsonValue(long long value) : m_data(static_cast<qint64>(value)) {}
    JsonValue(double value) : m_data(value) {}
    JsonValue(QString value) : m_data(std::move(value)) {}
    JsonValue(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}
    JsonValue(JsonArray value);
    JsonValue(JsonObject value);

    [[nodiscard]] Type type() const;
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
    [[nodiscard]] bool isInteger() const { return type() == Type::Integer; }
    [[nodiscard]] bool isReal() const { return type() == Type::Real; }
    [[nodiscard]] bool isNumber() const { return isInteger() || isReal(); }
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isArray() const { return type() == Type::Array; }
    [[nodiscard]] bool isObject() const { return type() == Type::Object; }

    // Unchecked reads: the caller has checked the type (a wrong type gives the empty value).
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] qint64 toInteger() const;
    // An integer or a real, as a real.
    [[nodiscard]] double toReal() const;
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const JsonArray& toArray() const;
    [[nodiscard]] const JsonObject& toObject() const;

    // Same kind and same content; object members compare in order.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const JsonArray>,
                 std::shared_ptr<const JsonObject>>
        m_data;
};

// The name of a JSON type as error texts use it: "null", "boolean", "integer", "number", "text", "list", "object".
[[nodiscard]] QString jsonTypeName(JsonValue::Type type);

// An object whose members keep their insertion order. Setting an existing key replaces its value in place.
class JsonObject {
public:
    using Member = std::pair<QString, JsonValue>;

    JsonObject() = default;
    JsonObject(std::initializer_list<Member> members);

    [[nodiscard]] bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value under key, or null when absent.
    [[nodiscard]] const JsonValue* find(const QString& key) const;
    [[nodiscard]] JsonValue value(const QString& key) const;
    void set(const QString& key, JsonValue value);
    // True when the key was there.
    bool remove(const QString& key);

    [[nodiscard]] bool isEmpty() const { return m_members.empty(); }
    [[nodiscard]] int size() const { return static_cast<int>(m_members.size()); }
    [[nodiscard]] const std::vector<Member>& members() const { return m_members; }
    [[nodiscard]] auto begin() const { return m_members.begin(); }
    [[nodiscard]] auto end() const { return m_members.end(); }

    friend bool operator==(const JsonObject& a, const JsonObject& b) { return a.m_members == b.m_members; }

private:
    std::vector<Member> m_members;
};

} // namespace app::kit
