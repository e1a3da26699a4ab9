#pragma once

#include "kit/widgets/animation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace app::frame {

// The shell's pages by fixed index, all stacked in the page area. A page is built by its factory on its first
// visit and kept with its view state; the current page is fully visible at (0, 0), the others are transparent,
// shifted right by 1 % of their width and take no input or focus. Changing the index fades the old page out and
// the new one in (300 ms, the standard curve).
class PageStack : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*()>;

    PageStack(int index, std::vector<PageFactory> pages, QWidget* parent = nullptr);
    ~PageStack() override;

    void setIndex(int index);
    [[nodiscard]] int index() const { return m_index; }
    // One flag per page: built once visited; never set back.
    [[nodiscard]] const std::vector<bool>& built() const { return m_built; }
    // The page widget at an index, null while it is not built.
    [[nodiscard]] QWidget* page(int index) const;

signals:
    void builtChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot;
    void ensureBuilt(int index);
    void place(Slot& slot);
    void applyVisibility(Slot& slot);

    int m_index;
    std::vector<PageFactory> m_factories;
    std::vector<bool> m_built;
    std::vector<std::unique_ptr<Slot>> m_slots;
};

} // namespace app::frame
