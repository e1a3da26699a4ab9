#pragma once

#include "kit/core/observable.h"
#include "kit/widgets/animation.h"
#include "services/catalogue/model_enums.h"
#include "services/settings/app_localizations.h"

#include <QWidget>

#include <functional>

namespace app::catalogue {

// Two pills, "Newest" then "Oldest", over an observable order: the current one filled light with dark semi-bold
// text, the other faint with 70 % white text (200 ms). A click reports the pill's value, the current one too.
class SortOrderToggle : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kNewestText;
    static const services::LocalizedText kOldestText;

    // Every page passes 40 pixels left and right, 24 top and bottom.
    SortOrderToggle(const kit::Observable<services::SortOrderEnum>& order,
                    std::function<void(services::SortOrderEnum)> onChanged, QMargins padding = QMargins(40, 24, 40, 24),
                    QWidget* parent = nullptr);

    // The pill of a value, in this widget's coordinates.
    [[nodiscard]] QRect pillRect(services::SortOrderEnum value) const;
    [[nodiscard]] QString pillText(services::SortOrderEnum value) const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const kit::Observable<services::SortOrderEnum>& m_order;
    std::function<void(services::SortOrderEnum)> m_onChanged;
    QMargins m_padding;
    kit::Animation* m_selection = nullptr; // 0 newest .. 1 oldest
};

} // namespace app::catalogue
