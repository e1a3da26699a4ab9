#include "shell/page_stack.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>

#include <cmath>

namespace app::frame {

struct PageStack::Slot {
    QPointer<QWidget> page;
    // 1 current .. 0 hidden; drives opacity and the 1 % offset.
    std::unique_ptr<kit::Animation> presence;
};

PageStack::PageStack(int index, std::vector<PageFactory> pages, QWidget* parent)
    : QWidget(parent), m_index(index), m_factories(std::move(pages)), m_built(m_factories.size(), false)
{
    setObjectName(QStringLiteral("PageStack"));
    for (std::size_t i = 0; i < m_factories.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->presence = std::make_unique<kit::Animation>(static_cast<int>(i) == index ? 1.0 : 0.0);
        Slot* raw = slot.get();
        connect(slot->presence.get(), &kit::Animation::valueChanged, this, [this, raw] { place(*raw); });
        connect(slot->presence.get(), &kit::Animation::finished, this, [this, raw] { applyVisibility(*raw); });
        m_slots.push_back(std::move(slot));
    }
    ensureBuilt(index);
}

PageStack::~PageStack() = default;

QWidget* PageStack::page(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_slots.size())) {
        return nullptr;
    }
    return m_slots[static_cast<std::size_t>(index)]->page;
}

void PageStack::ensureBuilt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_factories.size()) || m_built[static_cast<std::size_t>(index)]) {
        return;
    }
    std::vector<bool> built = m_built;
    built[static_cast<std::size_t>(index)] = true;
    m_built = std::move(built);
    Slot& slot = *m_slots[static_cast<std::size_t>(index)];
    QWidget* page =
        m_factories[static_cast<std::size_t>(index)] ? m_factories[static_cast<std::size_t>(index)]() : nullptr;
    if (!page) {
        page = new QWidget();
    }
    page->setParent(this);
    slot.page = page;
    place(slot);
    applyVisibility(slot);
    emit builtChanged();
}

void PageStack::setIndex(int index)
{
    if (index == m_index || index < 0 || index >= static_cast<int>(m_slots.size())) {
        return;
    }
    const int previous = m_index;
    m_index = index;
    ensureBuilt(index);
    Slot& incoming = *m_slots[static_cast<std::size_t>(index)];
    Slot& outgoing = *m_slots[static_cast<std::size_t>(previous)];
    applyVisibility(incoming);
    incoming.presence->animateTo(1.0);
    outgoing.presence->animateTo(0.0);
    applyVisibility(outgoing);
    if (incoming.page) {
        incoming.page->raise();
    }
}

void PageStack::place(Slot& slot)
{
    if (!slot.page) {
        return;
    }
    const double presence = slot.presence->value();
    const int offset = static_cast<int>(std::lround((1.0 - presence) * 0.01 * width()));
    slot.page->setGeometry(offset, 0, width(), height());
    if (!slot.presence->isRunning() && (presence >= 1.0 || presence <= 0.0)) {
        // No effect at rest: an opacity effect renders the page offscreen on every paint. A fade keeps it at its
        // ends too: a page coming in is shown at once, and until the fade's first frame it must be drawn at
        // nothing, not whole over the page going out.
        slot.page->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(slot.page->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(slot.page);
            slot.page->setGraphicsEffect(effect);
        }
        effect->setOpacity(presence);
    }
}

void PageStack::applyVisibility(Slot& slot)
{
    if (!slot.page) {
        return;
    }
    const bool current = slot.page == page(m_index);
    // A page on its way out stays drawn until its fade ends, but takes no input meanwhile.
    slot.page->setAttribute(Qt::WA_TransparentForMouseEvents, !current);
    const bool visible = current || slot.presence->value() > 0.0;
    slot.page->setVisible(visible);
    if (!current && slot.page->isAncestorOf(QApplication::focusWidget())) {
        slot.page->clearFocus();
        setFocus();
    }
}

void PageStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (auto& slot : m_slots) {
        place(*slot);
    }
}

} // namespace app::frame
