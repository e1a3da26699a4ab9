#pragma once

#include "kit/widgets/smooth_scroll_area.h"

#include <QList>
#include <QMargins>

#include <functional>
#include <optional>
#include <variant>

namespace app::frame {

// The scrolling body of a page: no scroll bars, and the mouse wheel glides (1.6 s, cubic (0.075, 0.82, 0.165, 1.0)).
// The builder is called with the body (the view context) on construction and on every rebuild(): a list of
// elements is laid out as a scrolling list in its order without the padding; a single element scrolls as one block
// inside the padding. The body owns what the builder returns.
class PageScrollBody : public kit::SmoothScrollArea {
    Q_OBJECT
public:
    using Content = std::variant<QWidget*, QList<QWidget*>>;
    using Builder = std::function<Content(QWidget* context)>;

    struct Options {
        kit::ScrollAxis axis = kit::ScrollAxis::Vertical;
        kit::ScrollPhysics physics = kit::ScrollPhysics::Clamping;
        std::optional<QMargins> padding;
        Builder builder;
        // Content shorter than the view: at its start (a list), or centred along the axis (the account forms).
        bool centreShortContent = false;
    };

    explicit PageScrollBody(Options options, QWidget* parent = nullptr);
    // A single element inside `padding` (the common case of the pages).
    PageScrollBody(QWidget* content, const QMargins& padding, QWidget* parent = nullptr);
    // The same, centred along the axis while shorter than the view.
    static PageScrollBody* centred(QWidget* content, const QMargins& padding, QWidget* parent = nullptr);

    // Calls the builder again; the earlier content is deleted.
    void rebuild();

    // The widget that holds the built content inside the scroll area.
    [[nodiscard]] QWidget* contentHolder() const { return widget(); }

private:
    void install(Content content);

    Options m_options;
};

} // namespace app::frame
