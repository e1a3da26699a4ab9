#include "workspace/merged_display_config.h"

#include "kit/core/failure.h"
#include "kit/core/json_read.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace app::workspace {

MergedDisplayConfig MergedDisplayConfig::fromIndices(const std::vector<int>& indices)
{
    MergedDisplayConfig config;
    for (const int index : indices) {
        if (index < 0) {
            throw kit::Failure(QStringLiteral("negative monitor index %1 in a merged group").arg(index));
        }
        if (!config.contains(index)) {
            config.monitorIndices.push_back(index);
        }
    }
    return config;
}

MergedDisplayConfig MergedDisplayConfig::fromJson(const kit::Json& json)
{
    const kit::Json& object = kit::expectObject(json);
    std::vector<int> indices;
    if (const auto list = kit::optionalArray(object, "monitorIndices")) {
        for (const auto& element : *list) {
            kit::expectKind(element, kit::JsonKind::Integer, "monitorIndices");
            // Unsigned and signed JSON integers both arrive here; compare without narrowing first.
            if (element.is_number_unsigned()
                    ? element.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<int>::max()}
                    : element.get<std::int64_t>() < 0 ||
                        element.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                throw kit::Failure(
                    QStringLiteral("monitorIndices: %1 is not a monitor index").arg(kit::textForm(element)));
            }
            indices.push_back(element.get<int>());
        }
    }
    return fromIndices(indices);
}

kit::Json MergedDisplayConfig::toJson() const
{
    kit::Json list = kit::Json::array();
    for (const int index : monitorIndices) {
        list.push_back(index);
    }
    return kit::Json{{"monitorIndices", list}};
}

bool MergedDisplayConfig::contains(int index) const
{
    return std::find(monitorIndices.begin(), monitorIndices.end(), index) != monitorIndices.end();
}

int MergedDisplayConfig::smallestIndex() const
{
    if (monitorIndices.empty()) {
        return -1;
    }
    return *std::min_element(monitorIndices.begin(), monitorIndices.end());
}

namespace {

template <class Start, class Length>
int span(const std::vector<int>& indices, const std::vector<MonitorModel>& monitors, Start start, Length length)
{
    bool any = false;
    qint64 smallest = 0;
    qint64 largest = 0;
    for (const int index : indices) {
        if (index < 0 || index >= static_cast<int>(monitors.size())) {
            continue;
        }
        const MonitorModel& monitor = monitors[static_cast<std::size_t>(index)];
        const qint64 from = start(monitor);
        const qint64 to = from + length(monitor);
        smallest = any ? std::min(smallest, from) : from;
        largest = any ? std::max(largest, to) : to;
        any = true;
    }
    return any ? static_cast<int>(largest - smallest) : 0;
}

} // namespace

int MergedDisplayConfig::mergedWidth(const std::vector<MonitorModel>& monitors) const
{
    return span(
        monitorIndices, monitors, [](const MonitorModel& m) { return m.left; },
        [](const MonitorModel& m) { return m.width; });
}

int MergedDisplayConfig::mergedHeight(const std::vector<MonitorModel>& monitors) const
{
    return span(
        monitorIndices, monitors, [](const MonitorModel& m) { return m.top; },
        [](const MonitorModel& m) { return m.height; });
}

QString MergedDisplayConfig::indicesText() const
{
    QStringList parts;
    for (const int index : monitorIndices) {
        parts << QString::number(index);
    }
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

} // namespace app::workspace
