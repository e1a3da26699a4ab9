#pragma once

#include <QWidget>

namespace app::kit {
class ShimmerBox;
}

namespace app::catalogue {

// The card's loading picture: a 16:9 box of #121212 with 8-pixel corners at the top of its cell, under a shimmer
// (highlight #1F1F1F) sweeping left to right every 1.5 s. The cell of the skeleton grids.
class SkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCard(QWidget* parent = nullptr);

    [[nodiscard]] kit::ShimmerBox* box() const { return m_box; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::ShimmerBox* m_box = nullptr;
};

} // namespace app::catalogue
