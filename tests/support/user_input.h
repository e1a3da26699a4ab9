#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace test_support {

// The centre of `control` in its window's coordinates.
inline QPoint centreInWindow(const QWidget* control)
{
    return control->mapTo(control->window(), control->rect().center());
}

// What a pointer at `control`'s centre is over: the control itself or one of its children, and not something
// drawn over it (a backdrop, a sibling page, an overlay).
inline ::testing::AssertionResult onTopAtItsCentre(const QWidget* control)
{
    if (!control || !control->isVisible()) {
        return ::testing::AssertionFailure() << "control missing or hidden";
    }
    const QPoint at = centreInWindow(control);
    QWidget* hit = control->window()->childAt(at);
    if (hit == control || (hit && control->isAncestorOf(hit))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << control->metaObject()->className() << " '"
                                         << control->objectName().toStdString() << "' is under "
                                         << (hit ? hit->metaObject()->className() : "nothing") << " '"
                                         << (hit ? hit->objectName().toStdString() : std::string()) << "'";
}

// A left click at `at` (window coordinates) sent through the window, so it lands wherever a real click would.
inline void clickInWindow(QWidget* window, QPoint at)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

inline void clickAtCentre(const QWidget* control)
{
    clickInWindow(control->window(), centreInWindow(control));
}

} // namespace test_support
