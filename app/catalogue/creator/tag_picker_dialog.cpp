/*
 * Ties a list of checkable tags to the controller's paged tag query. A change of the controller's
 * tags or of its has-more flag rebuilds the rows, and scrolling, a change of the loading flag and
 * each rebuild lead to a check whether the next page is due. Typed text passes through a delayed
 * coroutine, which starts a new query only if no later change and no closing came in between. A
 * changed selection just updates the ticks of the rows already there.
 */
#include "catalogue/creator/tag_picker_dialog.h"

#include "catalogue/common/search_field.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "kit/core/clock.h"
#include "kit/core/liveness.h"
#include "kit/style/theme.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "ui/view_localizations.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app::catalogue {

TagPickerDialog::TagPickerDialog(CreatorPageController& controller, int position, QStringList initialSelection,
                                 QWidget* parent)
    : PickerDialog(controller, position, std::move(initialSelection), parent)
{
    setObjectName(QStringLiteral("TagPickerDialog"));
    QVBoxLayout* content = body();
    content->addSpacing(16);
    m_search = new SearchField(QString(), [this](const QString& text) { onSearchChanged(text); });
    content->addWidget(m_search);
    content->addSpacing(16);
    m_list = new PickerList();
    m_list->setObjectName(QStringLiteral("TagList"));
    content->addWidget(m_list);

    connect(&controller.tags(), &kit::ObservableSignal::changed, this, &TagPickerDialog::rebuildList);
    // The list only shows the loads' results; the end of one may let the next page follow.
    connect(&controller.tagsLoading(), &kit::ObservableSignal::changed, this, &TagPickerDialog::maybeLoadMore);
    connect(&controller.tagsHasMore(), &kit::ObservableSignal::changed, this, &TagPickerDialog::rebuildList);
    connect(m_list->scroll(), &kit::SmoothScrollArea::offsetChanged, this, &TagPickerDialog::maybeLoadMore);
    // Ticks are updated in place, so the rows and the scroll position stay. The cast skips the
    // ring row, which is a plain QWidget.
    connect(&selection(), &kit::ObservableSignal::changed, this, [this] {
        for (QWidget* row : m_list->rows()) {
            if (auto* check = qobject_cast<PickerCheckRow*>(row)) {
                check->setChecked(selection().value().contains(check->id()));
            }
        }
    });
    // Runs on the next turn of the event loop, after construction has ended. By then the dialog
    // may be finished or its controller gone, so both are checked again.
    QTimer::singleShot(0, this, [this] {
        if (hasController() && !isFinished()) {
            [[maybe_unused]] auto loading = this->controller().loadTags();
        }
    });
    retranslate();
    rebuildList();
}

TagPickerDialog::~TagPickerDialog()
{
    // A waiting search ends without a request.
    ++m_searchGeneration;
}

TagPickerDialog* TagPickerDialog::open(QWidget* context, CreatorPageController& controller, int position,
                                       QStringList initialSelection)
{
    auto* dialog = new TagPickerDialog(controller, position, std::move(initialSelection));
    [[maybe_unused]] auto shown = kit::OverlayHost::of(context).showDialog(dialog);
    return dialog;
}

services::LocalizedText TagPickerDialog::titleText() const
{
    return creator_texts::kTagPickerTitle;
}

void TagPickerDialog::retranslate()
{
    PickerDialog::retranslate();
    m_search->setHint(frame::viewLocalizations(this).text(creator_texts::kTagSearchHint));
}

void TagPickerDialog::onSearchChanged(const QString& text)
{
    // Each change takes a new number, which makes the earlier waits stale. Typing "s" and then
    // "se" within the delay gives generations 1 and 2; the wait for 1 wakes, sees 2 and stops.
    const quint64 generation = ++m_searchGeneration;
    m_searchPending = true;
    [[maybe_unused]] auto waiting = debounce(text, generation);
}

QCoro::Task<> TagPickerDialog::debounce(QString text, quint64 generation)
{
    // The dialog can be destroyed during the wait, so the guard is made before it and tested first
    // afterwards, ahead of any member. The text is a by-value parameter because it must outlive
    // the caller's string.
    kit::LivenessGuard guard(this);
    co_await kit::clock().delay(kSearchDebounce);
    // A superseded wait leaves m_searchPending set, since the newer wait is the one that clears
    // it.
    if (!guard || generation != m_searchGeneration || isFinished() || !hasController()) {
        co_return;
    }
    m_searchPending = false;
    [[maybe_unused]] auto loading = controller().loadTags(text, false);
}

void TagPickerDialog::rebuildList()
{
    if (!hasController()) {
        return;
    }
    const auto& tags = controller().tags().value();
    QList<QWidget*> rows;
    for (const auto& tag : tags) {
        rows.append(new PickerCheckRow(tag.id, tag.name, selection().value().contains(tag.id),
                                       [this](const QString& id) { toggle(id); }));
    }
    // Reset before the test below, so that moreRow() gives null when the new rows have no ring.
    m_moreRow = nullptr;
    if (controller().tagsHasMore().value()) {
        m_moreRow = new QWidget();
        m_moreRow->setObjectName(QStringLiteral("TagListMoreRow"));
        m_moreRow->setFixedHeight(40);
        auto* centre = new QHBoxLayout(m_moreRow);
        centre->setAlignment(Qt::AlignCenter);
        centre->addWidget(new kit::ProgressRing(16, 2, kit::theme().color(kit::ColorToken::TextSecondary)));
        rows.append(m_moreRow);
    }
    m_list->setRows(rows);
    // Content shorter than the box sends no scroll notification: check once it is laid out.
    QTimer::singleShot(0, this, &TagPickerDialog::maybeLoadMore);
}

void TagPickerDialog::maybeLoadMore()
{
    if (!hasController() || isFinished() || !m_list->isVisible()) {
        return;
    }
    auto& creator = controller();
    // Scroll signals come in quick succession; the loading flag keeps them from asking again while
    // a load runs.
    if (creator.tagsLoading().value() || !creator.tagsHasMore().value()) {
        return;
    }
    kit::SmoothScrollArea* scroll = m_list->scroll();
    // Until the new rows are laid out the scroll range lags behind them.
    const int extent =
        std::max(scroll->maxOffset(), scroll->widget()->sizeHint().height() - scroll->viewport()->height());
    // With a 300 px viewport, rows 840 px high and a range still at 0, the extent is 540 and
    // loading starts at offset 490. Using the stale 0 would start it at once. Rows shorter than
    // the viewport give an extent of 0, so offset 0 already qualifies.
    if (scroll->offset() >= extent - kLoadMoreDistance) {
        [[maybe_unused]] auto loading = creator.loadTags(QString(), true);
    }
}

void TagPickerDialog::write(int position, const QStringList& selection)
{
    // The position must be a valid index into the queue. The selection is kept twice: in the
    // observable that the details card listens to, and in the queued item itself.
    controller().tagSelectionFor(position).publish(selection);
    controller().items().value()[static_cast<std::size_t>(position)]->tagIds = selection;
}

} // namespace app::catalogue
