#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "host/platform/registry.h"

namespace host::platform {
class DebugOutput;
}

namespace host::platform::x11 {

// The current user's registry as one JSON file (by default $XDG_CONFIG_HOME/dusklane/registry.json): every key
// opens (made on first write), names are case-insensitive as on Windows, and every change is written at once,
// so that the values the host keeps (wallpaper style, title-bar theme) outlive the process. A file that does not
// parse is moved aside (logged to `log`, standard error without one) and the registry starts empty.
class UserFileRegistry final : public Registry {
public:
    explicit UserFileRegistry(QString file = {}, DebugOutput* log = nullptr);

    std::unique_ptr<RegistryKey> openCurrentUser(std::u16string_view subkey, Access access) override;

    [[nodiscard]] const QString& file() const { return m_file; }

private:
    friend class UserFileRegistryKey;
    using Value = std::variant<std::u16string, std::uint32_t>;
    struct Key {
        std::u16string name;                                               // as first written
        std::map<std::u16string, std::pair<std::u16string, Value>> values; // lower-cased name -> (name, value)
    };

    void load();
    void save();

    QString m_file;
    DebugOutput* m_log;
    std::mutex m_mutex;
    std::map<std::u16string, Key> m_keys; // by lower-cased path
};

} // namespace host::platform::x11
