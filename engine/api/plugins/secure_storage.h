#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {

// A secure key-value store for secrets (never a plain-text file). Every operation finishes asynchronously; the
// callbacks run on the UI thread.
class SecureStorage : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kSecureStoragePlugin;

    // Nothing when the key is absent or the store cannot be read.
    virtual void read(const std::string& key, std::function<void(std::optional<std::string> value)> done) = 0;
    // The same, also telling an absent key (answered true) from a store that cannot be read at all (answered
    // false: no keyring runs, or it stayed locked). A store that cannot tell the two apart keeps this default.
    virtual void readAnswered(const std::string& key,
                              std::function<void(std::optional<std::string> value, bool answered)> done)
    {
        read(key, [done = std::move(done)](std::optional<std::string> value) { done(std::move(value), true); });
    }
    virtual void write(const std::string& key, const std::string& value, std::function<void(bool ok)> done) = 0;
    virtual void remove(const std::string& key, std::function<void(bool ok)> done) = 0;
};

} // namespace engine
