/*
 * Keeps a base page and the pages pushed over it as children of one widget, showing the last
 * entry. Pushing and popping change the list, let showTop() bring visibility, size and stacking in
 * line, and then emit pagesChanged(), so listeners already see the new top. Entries are QPointers:
 * a page deleted elsewhere reads as null.
 */
#include "frame/sub_page_stack.h"

#include "kit/animation.h"
#include "kit/show_hide.h"


namespace app::frame {

SubPageStack::SubPageStack(QWidget* base, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubPageStack"));
    if (base) {
        base->setParent(this);
        m_pages.emplace_back(base);
    }
    showTop(false);
}

SubPageStack* SubPageStack::of(const QWidget* context)
{
    for (auto* widget = const_cast<QWidget*>(context); widget; widget = widget->parentWidget()) {
        if (auto* stack = qobject_cast<SubPageStack*>(widget)) {
            return stack;
        }
    }
    return nullptr;
}

QWidget* SubPageStack::base() const
{
    return m_pages.empty() ? nullptr : m_pages.front().data();
}

QWidget* SubPageStack::top() const
{
    return m_pages.empty() ? nullptr : m_pages.back().data();
}

void SubPageStack::push(QWidget* page)
{
    if (!page) {
        return;
    }
    page->setParent(this);
    m_pages.emplace_back(page);
    showTop(true);
    emit pagesChanged();
}

void SubPageStack::pop()
{
    if (m_pages.size() <= 1) {
        return;
    }
    dropTop();
    showTop(false);
    emit pagesChanged();
}

void SubPageStack::popToBase()
{
    if (m_pages.size() <= 1) {
        return;
    }
    while (m_pages.size() > 1) {
        dropTop();
    }
    showTop(false);
    emit pagesChanged();
}

void SubPageStack::dropTop()
{
    if (QWidget* page = m_pages.back()) {
        // Hidden at once, since deleteLater() waits for the event loop.
        page->hide();
        page->deleteLater();
    }
    m_pages.pop_back();
}

void SubPageStack::showTop(bool fade)
{
    // Pages deleted behind our back drop out (the bottom one too: the stack is then empty).
    std::erase_if(m_pages, [](const QPointer<QWidget>& page) { return page.isNull(); });
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        QWidget* page = m_pages[i];
        // Covered pages are sized too, so they already fit when uncovered.
        page->setGeometry(rect());
        page->setVisible(i + 1 == m_pages.size());
    }
    QWidget* shown = top();
    if (!shown) {
        return;
    }
    shown->raise();
    // Focus moves only to a pushed page in a visible stack; returning to the base page does not
    // set it.
    if (m_pages.size() > 1 && isVisible()) {
        shown->setFocus(Qt::OtherFocusReason);
    }
    if (fade) {
        kit::fadeIn(shown);
    }
}

void SubPageStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& page : m_pages) {
        // Null entries can linger here until the next showTop() removes them.
        if (page) {
            page->setGeometry(rect());
        }
    }
}

} // namespace app::frame
