/*
 * Converts between UTF-8 JSON text and Json values, and gives each value a kind and a text form.
 * The library's event parser drives DocumentBuilder, which puts each value at the root, at the end
 * of the open array or in the slot chosen by the last key. Writing first searches the value for
 * non-finite reals, then dumps it. Parsing and writing turn library errors into the module's own;
 * the QString conversions at the end let them through.
 */
#include "kit/core/json.h"

#include <QLocale>

#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace app::kit {

namespace {
constexpr int kMaxDepth = 512;

[[noreturn]] void failParse(qsizetype offset, const QString& what)
{
    throw JsonParseError(QStringLiteral("Invalid JSON at offset %1: %2").arg(offset).arg(what));
}

// Builds the value from the parser's events. Members are appended with a key index per open object, so a large
// object costs linear time (the ordered map alone searches all earlier keys on every insertion); a repeated key
// replaces the earlier value in its place. Deep nesting is refused before it could exhaust the stack of the
// recursive writer, copy and comparison.
class DocumentBuilder {
public:
    using Members = std::vector<std::pair<const std::string, Json>>;

    Json take() { return std::move(m_root); }

    bool null() { return place(Json()); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
    bool string(Json::string_t& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t)
    {
        open(Json::object());
        m_indexes.emplace_back();
        return true;
    }
    // Finds the slot for the next value. Up to eight members are searched one by one; a key that
    // arrives when nine exist builds the index from them, and from then on each new key is added
    // to it. In {"a":1,"b":2,"a":3} the third key finds position 0, so the result is
    // {"a":3,"b":2}.
    bool key(Json::string_t& key)
    {
        // The library's ordered map derives from a vector of pairs; used as that vector, it
        // appends without its own key search.
        Members& members = m_stack.back()->get_ref<Json::object_t&>();
        auto& index = m_indexes.back();
        constexpr std::size_t kLinearLimit = 8;
        std::optional<std::size_t> found;
        if (members.size() <= kLinearLimit) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == key) {
                    found = i;
                    break;
                }
            }
        } else {
            if (index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    index.emplace(members[i].first, i);
                }
            }
            if (const auto it = index.find(key); it != index.end()) {
                found = it->second;
            }
        }
        if (!found) {
            found = members.size();
            if (!index.empty()) {
                // Copied into the index first, because the next statement moves the key away.
                index.emplace(key, *found);
            }
            members.emplace_back(std::move(key), Json());
        }
        m_slot = &members[*found].second;
        return true;
    }
    bool end_object()
    {
        m_stack.pop_back();
        m_indexes.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        open(Json::array());
        // Arrays get an unused index too, so that both stacks keep the same height and end_array
        // can share end_object.
        m_indexes.emplace_back();
        return true;
    }
    bool end_array() { return end_object(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
    {
        failParse(static_cast<qsizetype>(position), QString::fromUtf8(error.what()));
    }

private:
    // Stores a value at the parser's current place and gives its address, which open() keeps on
    // the stack. The addresses stay valid because only the innermost container grows: an outer
    // vector cannot reallocate until its open child is closed and popped.
    Json* put(Json value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json* parent = m_stack.back();
        if (parent->is_array()) {
            auto& elements = parent->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }
    bool place(Json value)
    {
        put(std::move(value));
        return true;
    }
    void open(Json container)
    {
        // 512 containers may be open at once; the 513th is refused.
        if (m_stack.size() >= kMaxDepth) {
            throw JsonParseError(QStringLiteral("Invalid JSON: nested too deeply"));
        }
        m_stack.push_back(put(std::move(container)));
    }

    Json m_root;
    std::vector<Json*> m_stack;
    std::vector<std::unordered_map<std::string, std::size_t>> m_indexes;
    // Set by key() for the value that follows. A nested object leaves it pointing elsewhere, but
    // the parent's next key sets it again before it is used.
    Json* m_slot = nullptr;
};

// dump() would write a NaN or an infinity as null without raising, so nested values are searched
// for them beforehand.
void checkFinite(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        if (!std::isfinite(value.get<double>())) {
            throw Failure(QStringLiteral("Cannot write a non-finite number as JSON"));
        }
        break;
    case Json::value_t::array:
    case Json::value_t::object:
        for (const auto& element : value) {
            checkFinite(element);
        }
        break;
    default:
        break;
    }
}

QString realText(double value)
{
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 2.0 comes out as "2" and gets ".0"; "1e+30" stays, since an exponent already makes it read
    // back as a real.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}
} // namespace

JsonKind jsonKind(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return JsonKind::Null;
    case Json::value_t::boolean:
        return JsonKind::Bool;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return JsonKind::Integer;
    case Json::value_t::number_float:
        return JsonKind::Real;
    case Json::value_t::string:
        return JsonKind::String;
    case Json::value_t::array:
    case Json::value_t::binary:
        return JsonKind::Array;
    case Json::value_t::object:
        return JsonKind::Object;
    }
    return JsonKind::Null;
}

QString jsonTypeName(JsonKind kind)
{
    switch (kind) {
    case JsonKind::Null:
        return QStringLiteral("null");
    case JsonKind::Bool:
        return QStringLiteral("boolean");
    case JsonKind::Integer:
        return QStringLiteral("integer");
    case JsonKind::Real:
        return QStringLiteral("number");
    case JsonKind::String:
        return QStringLiteral("text");
    case JsonKind::Array:
        return QStringLiteral("list");
    case JsonKind::Object:
        return QStringLiteral("object");
    }
    return {};
}

Json parseJson(const QByteArray& utf8)
{
    // Strict, no comments; a number too large for 64 bits becomes a real, one beyond a real's range is refused.
    DocumentBuilder builder;
    // The result needs no check: for JSON text each handler returns true or throws, and a syntax
    // error arrives in parse_error, which throws.
    Json::sax_parse(utf8.cbegin(), utf8.cend(), &builder, nlohmann::json::input_format_t::json, true, false);
    return builder.take();
}

QByteArray toCompactJson(const Json& value)
{
    checkFinite(value);
    try {
        const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Json::exception& error) {
        throw Failure(QStringLiteral("Cannot write JSON: %1").arg(QString::fromUtf8(error.what())));
    }
}

// A non-finite real passed directly comes out as Qt writes it; one inside a list or object raises
// Failure in toCompactJson.
QString textForm(const Json& value)
{
    switch (jsonKind(value)) {
    case JsonKind::String:
        return toQString(value);
    case JsonKind::Real:
        return realText(value.get<double>());
    default:
        return QString::fromUtf8(toCompactJson(value));
    }
}

QString toQString(const Json& stringValue)
{
    if (!stringValue.is_string()) {
        return {};
    }
    const auto& text = stringValue.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Json jsonString(const QString& text)
{
    return Json(text.toStdString());
}

} // namespace app::kit

// Outside app::kit because the library finds these two by argument-dependent lookup, and QString
// belongs to the global namespace.
void to_json(app::kit::Json& json, const QString& text)
{
    json = text.toStdString();
}

// A value that is not a string raises the library's own type error here, whereas toQString gives
// an empty text.
void from_json(const app::kit::Json& json, QString& text)
{
    text = QString::fromStdString(json.get<std::string>());
}
