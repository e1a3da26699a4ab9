#include "widget_geometry_dump.h"

#include <QGenericPlugin>

namespace e2e {

// Loaded into the program under test by Qt itself (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS, set by the e2e
// driver), so the shipped program carries none of this. Qt keeps the object until the application ends.
class GeometryDumpPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "geometry_dump_plugin.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String(WidgetGeometryDump::kPluginKey), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new WidgetGeometryDump(qEnvironmentVariable(WidgetGeometryDump::kFileVariable));
    }
};

} // namespace e2e

#include "geometry_dump_plugin.moc"
