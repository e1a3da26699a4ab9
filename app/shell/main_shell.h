#pragma once

#include "shell/shell_pages.h"

#include "shell/sidebar.h"

#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

namespace engine {
class WindowControl;
}

namespace app::frame {

// The shell's view state: the current page, mini mode and the window geometry saved while it is on.
class MainShellState : public QObject {
    Q_OBJECT
public:
    explicit MainShellState(QObject* parent = nullptr) : QObject(parent) { }

    [[nodiscard]] int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    [[nodiscard]] bool isMiniMode() const { return m_isMiniMode; }
    void setMiniMode(bool on);

    std::optional<std::vector<services::WallpaperModel>> miniPlaylist;
    std::optional<QSize> savedSize;
    std::optional<QPoint> savedPosition;

signals:
    void pageIndexChanged(int index);
    void miniModeChanged(bool on);

private:
    int m_pageIndex = 0;
    bool m_isMiniMode = false;
};

// The screen of a signed-in user who accepted the terms: the sidebar, the page stack and the caption strip, or
// the mini window while mini mode is on. Entering mini mode discards the normal layout with every built page;
// leaving builds it again with only the current page.
class MainShell : public QWidget {
    Q_OBJECT
public:
    explicit MainShell(ShellPages pages = defaultShellPages(), QWidget* parent = nullptr);
    ~MainShell() override;

    [[nodiscard]] MainShellState& state() { return m_state; }
    void selectPage(int index);

    // Mini mode in and out; each does nothing when already in that mode. A window-control call that fails ends
    // the rest of its sequence (logged).
    QCoro::Task<> enterMiniMode();
    QCoro::Task<> leaveMiniMode();

    [[nodiscard]] Sidebar* sidebar() const { return m_sidebar; }
    [[nodiscard]] PageStack* pageStack() const { return m_pageStack; }
    [[nodiscard]] QWidget* miniModeView() const { return m_miniView; }
    [[nodiscard]] QWidget* miniModeButton() const { return m_miniButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLayout();
    void buildNormalLayout();
    void buildMiniLayout();
    void clearLayout();
    void placeOverlays();
    [[nodiscard]] engine::WindowControl* windowControl() const;

    ShellPages m_pages;
    MainShellState m_state;
    QPointer<QWidget> m_normal;
    QPointer<Sidebar> m_sidebar;
    QPointer<PageStack> m_pageStack;
    QPointer<QWidget> m_caption;
    QPointer<QWidget> m_miniButton;
    QPointer<QWidget> m_miniView;
};

} // namespace app::frame
