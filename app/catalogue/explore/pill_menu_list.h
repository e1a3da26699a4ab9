#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace app::kit {
class SmoothScrollArea;
}

namespace app::catalogue {

// The pop-up list of a MenuPill: one column of 36-pixel rows with 12-pixel labels (the current one bold white, the
// others 55 % white), opened 40 pixels below the top of its button inside the button's window, as tall as its rows
// but no taller than the room down to the window's bottom edge; where that room shows fewer than six rows and
// there is more room above the button, it opens above it instead. Longer lists scroll. It lives in the window as an
// overlay: a choice, Escape, a press outside it or the window changing size closes (and deletes) it.
class PillMenuList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 36;
    static constexpr int kOffset = 40;

    // Opens the list under `button`; `onChoose` gets the chosen row. Null when the button has no window.
    static PillMenuList* open(QWidget* button, const QStringList& entries, int current,
                              std::function<void(int)> onChoose);
    // The list open in `window`, if any.
    [[nodiscard]] static PillMenuList* openIn(const QWidget* window);

    [[nodiscard]] const QStringList& entries() const { return m_entries; }
    [[nodiscard]] int current() const { return m_current; }
    [[nodiscard]] kit::SmoothScrollArea* scrollArea() const { return m_scroll; }
    // Row `index` in the list's coordinates as it is scrolled now.
    [[nodiscard]] QRect rowRect(int index) const;
    // The label's font and colour of row `index`.
    [[nodiscard]] QFont rowFont(int index) const;
    [[nodiscard]] QColor rowColor(int index) const;

    void choose(int index);
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PillMenuList(QWidget* window, QStringList entries, int current, std::function<void(int)> onChoose);
    void placeUnder(QWidget* button);

    QStringList m_entries;
    int m_current;
    std::function<void(int)> m_onChoose;
    kit::SmoothScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_window;
    bool m_closing = false;
    bool m_swallowRelease = false;
};

} // namespace app::catalogue
