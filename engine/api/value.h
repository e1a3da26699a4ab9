#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// One value of the standard encoding. int32, int64 and double are distinct kinds and never convert into each
// other: the host's argument readers tell them apart.
class Value;
using ValueList = std::vector<Value>;

// A map whose keys are values of any kind. Entries keep the order they were added (or decoded) in; maps on the
// channel are small, so lookup is a linear scan.
class ValueMap {
public:
    using Entry = std::pair<Value, Value>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    // Replaces the value of an equal key in place, or appends the entry.
    void set(Value key, Value value);
    // Appends without looking for an equal key (the decoder keeps the entries as they arrived).
    void append(Value key, Value value);
    void reserve(std::size_t count);

    [[nodiscard]] const Value* find(const Value& key) const;
    [[nodiscard]] const Value* find(std::string_view key) const;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const;
    [[nodiscard]] std::vector<Entry>::const_iterator end() const;

    bool operator==(const ValueMap& other) const;

private:
    std::vector<Entry> m_entries;
};

enum class ValueKind {
    Null,
    Bool,
    Int32,
    Int64,
    Double,
    String,
    Uint8List,
    Int32List,
    Int64List,
    Float32List,
    Float64List,
    List,
    Map,
};

class Value {
public:
    // Alternatives in the order of ValueKind.
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                                 std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                                 std::vector<float>, std::vector<double>, ValueList, ValueMap>;

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool v) : m_storage(v) { }
    Value(std::int32_t v) : m_storage(v) { }
    Value(std::int64_t v) : m_storage(v) { }
    Value(double v) : m_storage(v) { }
    Value(const char* v) : m_storage(std::string(v)) { }
    Value(std::string_view v) : m_storage(std::string(v)) { }
    Value(std::string v) : m_storage(std::move(v)) { }
    Value(std::vector<std::uint8_t> v) : m_storage(std::move(v)) { }
    Value(std::vector<std::int32_t> v) : m_storage(std::move(v)) { }
    Value(std::vector<std::int64_t> v) : m_storage(std::move(v)) { }
    Value(std::vector<float> v) : m_storage(std::move(v)) { }
    Value(std::vector<double> v) : m_storage(std::move(v)) { }
    Value(ValueList v) : m_storage(std::move(v)) { }
    Value(ValueMap v) : m_storage(std::move(v)) { }

    [[nodiscard]] ValueKind kind() const { return static_cast<ValueKind>(m_storage.index()); }
    [[nodiscard]] bool isNull() const { return kind() == ValueKind::Null; }

    template <class T>
    [[nodiscard]] bool is() const
    {
        return std::holds_alternative<T>(m_storage);
    }
    // Null when the value holds another kind.
    template <class T>
    [[nodiscard]] const T* getIf() const
    {
        return std::get_if<T>(&m_storage);
    }
    // Throws std::bad_variant_access when the value holds another kind.
    template <class T>
    [[nodiscard]] const T& get() const
    {
        return std::get<T>(m_storage);
    }

    [[nodiscard]] const Storage& storage() const { return m_storage; }

    bool operator==(const Value& other) const { return m_storage == other.m_storage; }

private:
    Storage m_storage;
};

// A short text form that shows the kind of every number (5, 5L, 5.0) and quotes strings; for logs and tests.
[[nodiscard]] std::string debugString(const Value& value);

} // namespace engine
