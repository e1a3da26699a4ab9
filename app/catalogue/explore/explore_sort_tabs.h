#pragma once

#include "kit/widgets/animation.h"
#include "services/catalogue/model_enums.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace app::catalogue {

// The explore page's sort bar: 38 pixels high, 12-pixel corners, one tab per entry; the selected tab light with
// near-black bold text, the others transparent with 70 % white text (200 ms). A click reports the tab's value, the
// selected one too.
class ExploreSortTabs : public QWidget {
    Q_OBJECT
public:
    using Item = std::pair<QString, services::ExploreSort>;

    ExploreSortTabs(services::ExploreSort selected, std::function<void(services::ExploreSort)> onChanged,
                    std::vector<Item> items, QWidget* parent = nullptr);

    void setSelected(services::ExploreSort selected);
    // New labels (a language change), same values.
    void setItems(std::vector<Item> items);
    [[nodiscard]] services::ExploreSort selected() const { return m_selected; }
    [[nodiscard]] QRect tabRect(int position) const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] int positionOf(services::ExploreSort value) const;

    services::ExploreSort m_selected;
    std::function<void(services::ExploreSort)> m_onChanged;
    std::vector<Item> m_items;
    kit::Animation m_position{0.0};
};

} // namespace app::catalogue
