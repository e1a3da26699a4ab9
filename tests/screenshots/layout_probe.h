#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <vector>

// What the layout sweep checks on a shown window: it paints the window and every scroll area's whole content into a
// recording device that keeps each text drawn (with the widget that drew it), then compares those texts and the
// visible controls with the geometry they were given.
namespace screenshots {

struct LayoutFault {
    QString kind;   // cut, elided, overlap, outside, unreachable, dialog, popup
    QString widget; // Class#objectName of the widget at fault (its nearest named ancestor in brackets)
    QString detail; // the text, or what it overlaps
    QSizeF needed;
    QSizeF given;
    QRect where; // in window coordinates
};

// Every fault of `window` as it is shown now (it must be visible and laid out).
[[nodiscard]] std::vector<LayoutFault> probeLayout(QWidget* window);

// The full text of an elided text drawn in this process (recorded when it was elided), or empty.
[[nodiscard]] QString fullTextOfElided(const QString& shown);

} // namespace screenshots
