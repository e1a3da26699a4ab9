/*
 * Keeps registry keys and values in memory and mirrors them to a JSON file. The constructor loads
 * the file once; after that reads are served from the map, and each set or successful delete
 * rewrites the whole file. The key objects hold no data, only a path by which they look up the
 * registry's shared map under its mutex. Lookups use lower-cased names, while the spelling as
 * written is kept beside them for the file.
 */
#include "host/platform/x11/user_file_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "host/platform/x11/damaged_file.h"

namespace host::platform::x11 {

namespace {

// Folds A to Z only, so the result does not depend on the locale: "TileStyle" becomes "tilestyle",
// while an accented capital stays as it is and remains distinct from its small letter.
std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return out;
}

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// An open key is a path plus access rights, not a pointer to an entry, so it may name a key that
// does not exist yet, and several open on one path see each other's changes. It refers to the
// registry, which must outlive it.
class UserFileRegistryKey final : public RegistryKey {
public:
    UserFileRegistryKey(UserFileRegistry& registry, std::u16string path, std::u16string name, Registry::Access access)
        : m_registry(registry), m_path(std::move(path)), m_name(std::move(name)), m_access(access)
    { }

    std::optional<std::u16string> getString(std::u16string_view name, std::size_t bufferChars) override
    {
        std::lock_guard lock(m_registry.m_mutex);
        const auto* value = find(name);
        const auto* text = value ? std::get_if<std::u16string>(value) : nullptr;
        // bufferChars counts the terminating null as well: "10" needs 3, and with 2 the answer is
        // nullopt, not a shortened text. A number stored under the name gives nullopt too.
        if (!text || text->size() + 1 > bufferChars) {
            return std::nullopt;
        }
        return *text;
    }

    std::optional<std::uint32_t> getDword(std::u16string_view name) override
    {
        std::lock_guard lock(m_registry.m_mutex);
        const auto* value = find(name);
        // No conversion between types: a string of digits is not read as a number.
        const auto* number = value ? std::get_if<std::uint32_t>(value) : nullptr;
        return number ? std::optional<std::uint32_t>(*number) : std::nullopt;
    }

    bool setString(std::u16string_view name, std::u16string_view data) override
    {
        return set(name, std::u16string(data));
    }

    bool setDword(std::u16string_view name, std::uint32_t data) override { return set(name, data); }

    Deletion deleteValue(std::u16string_view name) override
    {
        // Access is checked first, so a read-only key answers Failed even for a value that does
        // not exist.
        if (m_access == Registry::Access::Read) {
            return Deletion::Failed;
        }
        std::lock_guard lock(m_registry.m_mutex);
        auto key = m_registry.m_keys.find(m_path);
        // Nothing was changed in this case, so the file is not rewritten.
        if (key == m_registry.m_keys.end() || !key->second.values.erase(Lower(name))) {
            return Deletion::NotFound;
        }
        m_registry.save();
        return Deletion::Deleted;
    }

private:
    // The caller must hold the registry's mutex, which is not recursive and so cannot be taken
    // again here. The pointer is good only while that lock lasts, as a set or delete may replace
    // or remove the value.
    const UserFileRegistry::Value* find(std::u16string_view name) const
    {
        auto key = m_registry.m_keys.find(m_path);
        if (key == m_registry.m_keys.end()) {
            return nullptr;
        }
        auto value = key->second.values.find(Lower(name));
        return value == key->second.values.end() ? nullptr : &value->second.second;
    }

    // Shared by setString and setDword; the variant carries the type, so writing a number over a
    // string changes the value's type.
    bool set(std::u16string_view name, UserFileRegistry::Value value)
    {
        if (m_access == Registry::Access::Read) {
            return false;
        }
        std::lock_guard lock(m_registry.m_mutex);
        // operator[] makes the key on its first write; its spelling is then fixed by whoever wrote
        // first.
        auto& key = m_registry.m_keys[m_path];
        if (key.name.empty()) {
            key.name = m_name;
        }
        // The value's spelling follows the latest write: "Style" and then "STYLE" leave one entry,
        // saved as "STYLE".
        key.values[Lower(name)] = {std::u16string(name), std::move(value)};
        m_registry.save();
        return true;
    }

    UserFileRegistry& m_registry;
    std::u16string m_path;
    std::u16string m_name;
    Registry::Access m_access;
};

UserFileRegistry::UserFileRegistry(QString file, DebugOutput* log) : m_file(std::move(file)), m_log(log)
{
    if (m_file.isEmpty()) {
        m_file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/dusklane/registry.json";
    }
    // Runs after the default path is settled, and without the lock, since no other thread can know
    // the object yet.
    load();
}

// Opening does not look at the map or create anything, so a key that was never written opens as
// well and simply has no values.
std::unique_ptr<RegistryKey> UserFileRegistry::openCurrentUser(std::u16string_view subkey, Access access)
{
    return std::make_unique<UserFileRegistryKey>(*this, Lower(subkey), std::u16string(subkey), access);
}

// Checks the whole document before taking anything from it, so a file is loaded completely or not
// at all. The expected shape is an object of keys, each an object whose values are strings or
// numbers.
void UserFileRegistry::load()
{
    const OwnFile file = ReadOwnFile(m_file, "[Registry]", m_log);
    if (file.state != OwnFile::State::Read) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    bool sound = error.error == QJsonParseError::NoError && document.isObject();
    // Gives an empty object when parsing failed, so the loops below are harmless then.
    const QJsonObject root = document.object();
    for (auto key = root.begin(); sound && key != root.end(); ++key) {
        sound = key.value().isObject();
        const QJsonObject values = key.value().toObject();
        for (auto v = values.begin(); sound && v != values.end(); ++v) {
            sound = v.value().isString() || v.value().isDouble();
        }
    }
    if (!sound) {
        // Its values (the autostart one among them) would be lost with the next write.
        KeepDamagedFile(m_file, "[Registry]", m_log);
        return;
    }
    for (auto key = root.begin(); key != root.end(); ++key) {
        Key entry;
        entry.name = key.key().toStdU16String();
        const QJsonObject values = key.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            const std::u16string name = v.key().toStdU16String();
            if (v.value().isString()) {
                entry.values[Lower(name)] = {name, v.value().toString().toStdU16String()};
            } else {
                // The cast keeps the low 32 bits: -1 in the file is read as 4294967295.
                entry.values[Lower(name)] = {name, static_cast<std::uint32_t>(v.value().toInteger())};
            }
        }
        m_keys[Lower(entry.name)] = std::move(entry);
    }
}

// Writes every key, not just the changed one. Callers hold the mutex, so the map cannot change
// halfway and two saves cannot overlap.
void UserFileRegistry::save()
{
    QJsonObject root;
    for (const auto& [path, key] : m_keys) {
        QJsonObject values;
        for (const auto& [lower, item] : key.values) {
            const auto& [name, value] = item;
            if (const auto* text = std::get_if<std::u16string>(&value)) {
                values.insert(Q(name), Q(*text));
            } else {
                // Widened to 64 bits first, so that values above 2147483647 stay positive in the
                // file.
                values.insert(Q(name), static_cast<qint64>(std::get<std::uint32_t>(value)));
            }
        }
        root.insert(Q(key.name), values);
    }
    // The folder may not exist before the first write, and QSaveFile does not create it.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one, so an
    // interrupted write leaves the former file whole.
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(root).toJson());
        file.commit();
    }
}

} // namespace host::platform::x11
