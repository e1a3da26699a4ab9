#include "workspace/monitor_model.h"

#include "kit/core/failure.h"
#include "workspace/wallpaper_channel_methods.h"

#include <limits>

namespace app::workspace {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

int readInt(const engine::ValueMap& map, std::string_view key, int fallback)
{
    const engine::Value* value = map.find(key);
    if (!value || value->isNull()) {
        return fallback;
    }
    if (const auto* small = value->getIf<std::int32_t>()) {
        return *small;
    }
    if (const auto* large = value->getIf<std::int64_t>()) {
        if (*large >= std::numeric_limits<int>::min() && *large <= std::numeric_limits<int>::max()) {
            return static_cast<int>(*large);
        }
    }
    throw kit::Failure(QStringLiteral("monitor key \"%1\" is not a 32-bit integer: %2")
                           .arg(keyText(key), QString::fromStdString(engine::debugString(*value))));
}

} // namespace

MonitorModel MonitorModel::fromEntry(const engine::Value& entry)
{
    namespace key = channel_methods::key;
    const auto* map = entry.getIf<engine::ValueMap>();
    if (!map) {
        throw kit::Failure(QStringLiteral("monitor entry is not a map: ") +
                           QString::fromStdString(engine::debugString(entry)));
    }
    if (const engine::Value* name = map->find(std::string_view(key::kName));
        name && !name->isNull() && !name->is<std::string>()) {
        throw kit::Failure(QStringLiteral("monitor key \"name\" is not a text"));
    }
    MonitorModel model;
    if (const engine::Value* primary = map->find(std::string_view(key::kIsPrimary)); primary && !primary->isNull()) {
        const auto* flag = primary->getIf<bool>();
        if (!flag) {
            throw kit::Failure(QStringLiteral("monitor key \"isPrimary\" is not a bool"));
        }
        model.isPrimary = *flag;
    }
    model.width = readInt(*map, key::kWidth, model.width);
    model.height = readInt(*map, key::kHeight, model.height);
    model.left = readInt(*map, key::kLeft, model.left);
    model.top = readInt(*map, key::kTop, model.top);
    return model;
}

std::vector<MonitorModel> MonitorModel::fromEntries(const engine::ValueList& entries)
{
    std::vector<MonitorModel> models;
    models.reserve(entries.size());
    for (const auto& entry : entries) {
        models.push_back(fromEntry(entry));
    }
    return models;
}

} // namespace app::workspace
