// The layout sweep tells a text cut with an ellipsis from one that fits, and needs the full text to say how wide it
// would be: the sweep's program defines the two font-metrics elision calls itself, hands them on to Qt's own and
// remembers what each elided text stood for.
#include "layout_probe.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <dlfcn.h>

namespace {

QHash<QString, QString>& elided()
{
    static QHash<QString, QString> shownToFull;
    return shownToFull;
}

template <typename Function>
Function qtOwn(const char* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

QString remember(const QString& full, QString shown)
{
    if (shown != full) {
        elided().insert(shown, full);
    }
    return shown;
}

} // namespace

QString QFontMetricsF::elidedText(const QString& text, Qt::TextElideMode mode, qreal width, int flags) const
{
    using Own = QString (*)(const QFontMetricsF*, const QString&, Qt::TextElideMode, qreal, int);
    static const Own own = qtOwn<Own>("_ZNK13QFontMetricsF10elidedTextERK7QStringN2Qt13TextElideModeEdi");
    return remember(text, own(this, text, mode, width, flags));
}

QString QFontMetrics::elidedText(const QString& text, Qt::TextElideMode mode, int width, int flags) const
{
    using Own = QString (*)(const QFontMetrics*, const QString&, Qt::TextElideMode, int, int);
    static const Own own = qtOwn<Own>("_ZNK12QFontMetrics10elidedTextERK7QStringN2Qt13TextElideModeEii");
    return remember(text, own(this, text, mode, width, flags));
}

namespace screenshots {

QString fullTextOfElided(const QString& shown)
{
    return elided().value(shown);
}

} // namespace screenshots
