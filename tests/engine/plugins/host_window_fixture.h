#pragma once

// A real Qt main window of the host (QtHostWindows) with a view embedded as its client area, and a window
// procedure that does what the host's does with a close request: hide.

#include "host/platform/host_windows.h"
#include "qt_printers.h"
#include "host/platform/linux/qt_host_windows.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

class HostWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace host::platform;
        ASSERT_TRUE(m_windows.registerClass(
            {u"DklTestHost", 0, true, 0,
             [this](WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) -> std::int64_t {
                 m_messages.push_back(message);
                 if (message == kWmNcCreate)
                     return 1;
                 if (message == kWmClose) {
                     m_windows.showWindow(window, ShowCommand::Hide);
                     return 0;
                 }
                 return m_windows.defWindowProc(window, message, wParam, lParam);
             }}));
        m_main = m_windows.createWindow(u"DklTestHost", u"dusklane", 0, {100, 50}, {1280, 720}, 0);
        ASSERT_NE(m_main, 0u);
        m_view = new QWidget;
        auto* layout = new QVBoxLayout(m_view);
        m_child = new QLabel(QStringLiteral("page"), m_view);
        layout->addWidget(m_child);
    }

    void TearDown() override
    {
        if (m_view && !m_view->parentWidget())
            delete m_view.data();
    }

    // As the host does after the module made its view: the view becomes the window's client area.
    void embed()
    {
        const host::platform::WindowId view = m_windows.adoptView(m_view);
        ASSERT_EQ(m_windows.setParent(view, m_main), 1u);
    }

    [[nodiscard]] QWidget* mainWindow() const { return m_windows.widget(m_main); }
    [[nodiscard]] int closeRequests() const
    {
        return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), host::platform::kWmClose));
    }

    host::platform::linux_desktop::QtHostWindows m_windows;
    host::platform::WindowId m_main = 0;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_child;
    std::vector<std::uint32_t> m_messages;
};
