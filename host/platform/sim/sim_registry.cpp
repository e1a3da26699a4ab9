#include "host/platform/sim/sim_registry.h"

#include <algorithm>

#include "host/wide_text.h"

namespace host::platform::sim {

namespace {

std::u16string keyName(std::u16string_view path)
{
    std::u16string key = LowerWide(path);
    while (!key.empty() && key.back() == u'\\') {
        key.pop_back();
    }
    return key;
}

} // namespace

class SimRegistryKey final : public RegistryKey {
public:
    SimRegistryKey(SimRegistry& registry, std::u16string key, Registry::Access access)
        : m_registry(registry), m_key(std::move(key)), m_access(access)
    { }

    std::optional<std::u16string> getString(std::u16string_view name, std::size_t bufferChars) override
    {
        if (m_access == Registry::Access::SetValue) {
            return std::nullopt;
        }
        std::lock_guard lock(m_registry.m_mutex);
        const auto* value = find(name);
        const auto* text = value ? std::get_if<std::u16string>(value) : nullptr;
        if (!text || text->size() + 1 > bufferChars) {
            return std::nullopt;
        }
        return *text;
    }

    std::optional<std::uint32_t> getDword(std::u16string_view name) override
    {
        if (m_access == Registry::Access::SetValue) {
            return std::nullopt;
        }
        std::lock_guard lock(m_registry.m_mutex);
        const auto* value = find(name);
        const auto* number = value ? std::get_if<std::uint32_t>(value) : nullptr;
        if (!number) {
            return std::nullopt;
        }
        return *number;
    }

    bool setString(std::u16string_view name, std::u16string_view data) override
    {
        return put(name, std::u16string(data));
    }

    bool setDword(std::u16string_view name, std::uint32_t data) override { return put(name, data); }

    Deletion deleteValue(std::u16string_view name) override
    {
        if (m_access == Registry::Access::Read) {
            return Deletion::Failed;
        }
        std::lock_guard lock(m_registry.m_mutex);
        auto key = m_registry.m_keys.find(m_key);
        if (key == m_registry.m_keys.end()) {
            return Deletion::Failed;
        }
        return key->second.values.erase(LowerWide(name)) ? Deletion::Deleted : Deletion::NotFound;
    }

private:
    const SimRegistry::Value* find(std::u16string_view name) const
    {
        auto key = m_registry.m_keys.find(m_key);
        if (key == m_registry.m_keys.end()) {
            return nullptr;
        }
        auto value = key->second.values.find(LowerWide(name));
        return value == key->second.values.end() ? nullptr : &value->second;
    }

    bool put(std::u16string_view name, SimRegistry::Value value)
    {
        if (m_access == Registry::Access::Read) {
            return false;
        }
        std::lock_guard lock(m_registry.m_mutex);
        auto key = m_registry.m_keys.find(m_key);
        if (key == m_registry.m_keys.end()) {
            return false;
        }
        key->second.values[LowerWide(name)] = std::move(value);
        return true;
    }

    SimRegistry& m_registry;
    std::u16string m_key;
    Registry::Access m_access;
};

SimRegistry::SimRegistry()
{
    for (auto key :
         {kDesktopKey, kWallpaperHistoryKey, std::u16string_view(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
          std::u16string_view(u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize")}) {
        createKey(key);
    }
}

std::unique_ptr<RegistryKey> SimRegistry::openCurrentUser(std::u16string_view subkey, Access access)
{
    const auto key = keyName(subkey);
    std::lock_guard lock(m_mutex);
    if (m_openFails.count(key) || !m_keys.count(key)) {
        return nullptr;
    }
    return std::make_unique<SimRegistryKey>(*this, key, access);
}

void SimRegistry::createKey(std::u16string_view subkey)
{
    std::lock_guard lock(m_mutex);
    m_keys[keyName(subkey)];
}

void SimRegistry::setOpenFails(std::u16string_view subkey, bool fails)
{
    std::lock_guard lock(m_mutex);
    if (fails) {
        m_openFails.insert(keyName(subkey));
    } else {
        m_openFails.erase(keyName(subkey));
    }
}

void SimRegistry::setString(std::u16string_view subkey, std::u16string_view name, std::u16string_view value)
{
    std::lock_guard lock(m_mutex);
    m_keys[keyName(subkey)].values[LowerWide(name)] = std::u16string(value);
}

void SimRegistry::setDword(std::u16string_view subkey, std::u16string_view name, std::uint32_t value)
{
    std::lock_guard lock(m_mutex);
    m_keys[keyName(subkey)].values[LowerWide(name)] = value;
}

void SimRegistry::removeValue(std::u16string_view subkey, std::u16string_view name)
{
    std::lock_guard lock(m_mutex);
    auto key = m_keys.find(keyName(subkey));
    if (key != m_keys.end()) {
        key->second.values.erase(LowerWide(name));
    }
}

std::optional<std::u16string> SimRegistry::string(std::u16string_view subkey, std::u16string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto key = m_keys.find(keyName(subkey));
    if (key == m_keys.end()) {
        return std::nullopt;
    }
    auto value = key->second.values.find(LowerWide(name));
    if (value == key->second.values.end() || !std::holds_alternative<std::u16string>(value->second)) {
        return std::nullopt;
    }
    return std::get<std::u16string>(value->second);
}

std::optional<std::uint32_t> SimRegistry::dword(std::u16string_view subkey, std::u16string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto key = m_keys.find(keyName(subkey));
    if (key == m_keys.end()) {
        return std::nullopt;
    }
    auto value = key->second.values.find(LowerWide(name));
    if (value == key->second.values.end() || !std::holds_alternative<std::uint32_t>(value->second)) {
        return std::nullopt;
    }
    return std::get<std::uint32_t>(value->second);
}

bool SimRegistry::hasValue(std::u16string_view subkey, std::u16string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto key = m_keys.find(keyName(subkey));
    return key != m_keys.end() && key->second.values.count(LowerWide(name));
}

void SimRegistry::pushWallpaperHistory(std::u16string_view path)
{
    if (path.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    auto& values = m_keys[keyName(kWallpaperHistoryKey)].values;
    const auto slot = [](int i) { return LowerWide(u"BackgroundHistoryPath" + std::u16string(1, char16_t(u'0' + i))); };
    std::vector<std::u16string> history{std::u16string(path)};
    for (int i = 0; i < 5; ++i) {
        auto value = values.find(slot(i));
        if (value == values.end()) {
            continue;
        }
        const auto* text = std::get_if<std::u16string>(&value->second);
        if (text && LowerWide(*text) != LowerWide(path)) {
            history.push_back(*text);
        }
        values.erase(value);
    }
    history.resize(std::min<std::size_t>(history.size(), 5));
    for (std::size_t i = 0; i < history.size(); ++i) {
        values[slot(static_cast<int>(i))] = history[i];
    }
}

} // namespace host::platform::sim
