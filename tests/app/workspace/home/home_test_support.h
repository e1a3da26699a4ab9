/*
 * Shows a home page in a window of fixed size and feeds it synthetic mouse input. A test sets the
 * monitors, calls showPage(), then taps widgets or drags sliders; a drag given in slider values is
 * turned into x positions and takes the same path as one given in pixels. The fixture owns the
 * window, and the window owns the page.
 */
#pragma once

#include "workspace_test_support.h"

#include "kit/widgets/animation.h"
#include "workspace/home/home_page.h"
#include "workspace/panel/monitor_panel.h"
#include "workspace/panel/panel_slider.h"

#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace app::testing {

// The home page in a shown window over the scripted host, animations off.
class HomePageTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        kit::setAnimationDurationFactor(0);
    }

    void TearDown() override
    {
        // Deletes the window, and the page with it, while what the base fixture set up is still
        // there.
        m_window.reset();
        WorkspaceTest::TearDown();
    }

    void setMonitors(const ValueList& monitors)
    {
        // The host's list is replaced in both cases. Before initialisation, initialize() then runs
        // against it; afterwards the new list is handed straight to the controller, since
        // initialize() is not run again.
        host->monitors = monitors;
        if (!workspace::WallpaperService::instance().initialized()) {
            initialize();
        } else {
            workspace::MonitorController::instance().setMonitors(workspace::MonitorModel::fromEntries(monitors));
        }
    }

    void setMonitorCount(int count)
    {
        host->setMonitorCount(count);
        // Reads back the list the host has just built, so a count takes the same route as an
        // explicit list.
        setMonitors(host->monitors.get<ValueList>());
    }

    workspace::HomePage* showPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1400, 900);
        // The page is a child of the window: the returned pointer is valid until TearDown() or the
        // next showPage(), and callers must not delete it.
        auto* page = new workspace::HomePage(m_window.get());
        page->setGeometry(0, 0, 1400, 900);
        m_window->show();
        QCoreApplication::processEvents();
        return page;
    }

    static void tap(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    static void sendMouse(QWidget* widget, QEvent::Type type, double x, Qt::MouseButtons buttons)
    {
        const QPointF at(x, widget->height() / 2.0);
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent() delivers synchronously and does not take ownership, so an event on the stack
        // is enough.
        QCoreApplication::sendEvent(widget, &event);
    }

    // A drag over the slider: pressed at the first x, moved over the others, released at the last (widget
    // coordinates; values outside the track included).
    static void dragAt(workspace::PanelSlider* slider, const std::vector<double>& xs)
    {
        // The list must not be empty, as front() and back() are read unchecked. A single x gives a
        // press and a release in the same place with no move between.
        sendMouse(slider, QEvent::MouseButtonPress, xs.front(), Qt::LeftButton);
        for (size_t i = 1; i < xs.size(); ++i) {
            sendMouse(slider, QEvent::MouseMove, xs[i], Qt::LeftButton);
        }
        // A release reports the buttons still held afterwards, hence NoButton here while the press
        // and moves carry LeftButton.
        sendMouse(slider, QEvent::MouseButtonRelease, xs.back(), Qt::NoButton);
        QCoreApplication::processEvents();
    }

    // The same over slider values.
    static void drag(workspace::PanelSlider* slider, const std::vector<double>& values)
    {
        std::vector<double> xs;
        for (double v : values) {
            // The slider does the conversion itself, so the drag stays right if its width or range
            // changes.
            xs.push_back(slider->positionOf(v));
        }
        dragAt(slider, xs);
    }

    std::unique_ptr<QWidget> m_window;
};

} // namespace app::testing
