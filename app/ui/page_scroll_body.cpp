/*
 * Fills a scroll area with page content that comes from a builder or as one ready widget. Both
 * ways end in install(), which lays the content out in a new holder widget and swaps that for the
 * earlier holder. Only a body that still has its builder can be rebuilt.
 */
#include "ui/page_scroll_body.h"

#include <QBoxLayout>

namespace app::frame {

// The base class is initialised before m_options, so options.axis is read before the options are
// moved from.
PageScrollBody::PageScrollBody(Options options, QWidget* parent)
    : kit::SmoothScrollArea(options.axis, parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("PageScrollBody"));
    setPhysics(m_options.physics);
    rebuild();
}

PageScrollBody::PageScrollBody(QWidget* content, const QMargins& padding, QWidget* parent)
    : kit::SmoothScrollArea(kit::ScrollAxis::Vertical, parent)
{
    setObjectName(QStringLiteral("PageScrollBody"));
    m_options.padding = padding;
    install(Content(content));
}

PageScrollBody* PageScrollBody::centred(QWidget* content, const QMargins& padding, QWidget* parent)
{
    Options options;
    options.padding = padding;
    options.centreShortContent = true;
    options.builder = [content](QWidget*) -> Content { return content; };
    // The constructor runs the builder once, which places the content; the builder is cleared only
    // after that.
    auto* body = new PageScrollBody(std::move(options), parent);
    // The content is given once: a rebuild must not place it again.
    body->m_options.builder = nullptr;
    return body;
}

void PageScrollBody::rebuild()
{
    // Bodies made from a ready widget have no builder and keep their content.
    if (!m_options.builder) {
        return;
    }
    install(m_options.builder(this));
}

void PageScrollBody::install(Content content)
{
    const bool vertical = axis() == kit::ScrollAxis::Vertical;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("PageScrollBodyContent"));
    holder->setAutoFillBackground(false);
    auto* layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, holder);
    layout->setSpacing(0);
    if (auto* single = std::get_if<QWidget*>(&content)) {
        layout->setContentsMargins(m_options.padding.value_or(QMargins()));
        if (m_options.centreShortContent) {
            // Together with the stretch at the end, this splits the spare length equally: content
            // that takes 400 in a view of 600 gets 100 on each side.
            layout->addStretch(1);
        }
        if (*single) {
            // The layout already belongs to the holder, so adding a widget makes the holder its
            // parent and owner.
            layout->addWidget(*single);
        }
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* item : std::get<QList<QWidget*>>(content)) {
            if (item) {
                layout->addWidget(item);
            }
        }
    }
    // Content shorter than the view stays at the start, as a list does.
    layout->addStretch(1);
    // takeWidget() hands ownership back, so the old holder is deleted here with all that is still
    // in it; on the first install it is null. The deletion is immediate, so rebuild() must not be
    // called from an event handler of a widget inside the old content.
    delete takeWidget();
    setWidget(holder);
    // setWidget() makes the content paint its own background; the page's background shows through instead.
    holder->setAutoFillBackground(false);
}

} // namespace app::frame
