#pragma once

#include <QDir>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

namespace test_support {

// Renders `widget` (and its children) into an image at device pixel ratio 1.
inline QImage grabImage(QWidget* widget)
{
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) {
        layout->activate();
    }
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The folder UI tests save their widgets into: $DUSKLANE_SHOTS_DIR when set, else nothing is saved.
inline QString shotsFolder()
{
    return qEnvironmentVariable("DUSKLANE_SHOTS_DIR");
}

// Saves a grab of `widget` as <folder>/<name>.png when a shots folder is set (scripts/screenshots sets it); returns
// the grab either way.
inline QImage saveWidgetShot(QWidget* widget, const QString& name)
{
    QImage image = grabImage(widget);
    const QString folder = shotsFolder();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

} // namespace test_support
