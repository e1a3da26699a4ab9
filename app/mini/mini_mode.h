#pragma once

#include "kit/core/observable.h"
#include "services/catalogue/wallpaper_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace app::kit {
class FadeWrapper;
}

namespace app::catalogue {

class MiniEmptyState;
class MiniOptionsMenu;
class MiniTitleBar;
class MiniWallpaperView;

// The mini window's view: one wallpaper of the library (or of the given list) at a time, stepping through them,
// setting the shown one as the wallpaper, and the options menu (always on top, autoplay, expand, minimise). Made
// each time mini mode is entered, so the options start off and the first item is looked for again.
class MiniMode : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFadeOutWait{220};
    static constexpr std::chrono::milliseconds kFadeInWait{80};
    static constexpr std::chrono::milliseconds kMenuFade{180};
    static constexpr int kMenuTop = 36;
    static constexpr int kMenuRight = 14;

    // playlist: the list to show (only its installed entries); none: the library entries loaded so far.
    MiniMode(std::function<void()> onExpand, std::optional<std::vector<services::WallpaperModel>> playlist,
             QWidget* parent = nullptr);
    ~MiniMode() override;

    // Computed whenever needed, never stored.
    [[nodiscard]] std::vector<services::WallpaperModel> items() const;
    // The item shown first: the one whose file (or picture) the primary monitor shows, else the first.
    [[nodiscard]] int findInitialIndex() const;

    kit::Observable<int>& currentIndex() { return m_currentIndex; }
    kit::Observable<bool>& menuOpen() { return m_menuOpen; }
    kit::Observable<bool>& alwaysOnTop() { return m_alwaysOnTop; }
    kit::Observable<bool>& autoplay() { return m_autoplay; }
    kit::Observable<bool>& switching() { return m_switching; }

    // The carousel: fade out, step with wrap-around, fade in. Steps that overlap each run their own sequence.
    QCoro::Task<> next();
    QCoro::Task<> previous();
    // Asks for the monitor when there are two or more, then sets the wallpaper through the workspace core. Errors
    // are logged, never shown.
    QCoro::Task<> applyCurrent(services::WallpaperModel wallpaper);

    [[nodiscard]] MiniTitleBar* titleBar() const { return m_titleBar; }
    [[nodiscard]] MiniOptionsMenu* optionsMenu() const { return m_menu; }
    [[nodiscard]] bool menuShown() const;
    // One of the two, the other null.
    [[nodiscard]] MiniWallpaperView* wallpaperView() const;
    [[nodiscard]] MiniEmptyState* emptyState() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> switchItem(int step);
    void rebuildContent();
    void placeMenu();
    void expand();
    void minimize();

    std::function<void()> m_onExpand;
    std::optional<std::vector<services::WallpaperModel>> m_playlist;

    kit::Observable<int> m_currentIndex{0};
    kit::Observable<bool> m_menuOpen{false};
    kit::Observable<bool> m_alwaysOnTop{false};
    kit::Observable<bool> m_autoplay{false};
    kit::Observable<bool> m_switching{false};

    MiniTitleBar* m_titleBar = nullptr;
    QWidget* m_contentHost = nullptr;
    QPointer<MiniWallpaperView> m_view;
    QPointer<MiniEmptyState> m_empty;
    // What the content was built for: the shown id and whether there was more than one item.
    std::optional<std::pair<QString, bool>> m_builtFor;
    MiniOptionsMenu* m_menu = nullptr;
    kit::FadeWrapper* m_menuWrapper = nullptr;
};

} // namespace app::catalogue
