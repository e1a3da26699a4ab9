/*
 * Adds to PickerDialog a row that creates a collection and a searchable list of check rows. The
 * list is rebuilt whenever the controller's collections, its loading flag or the search query
 * changes, while a selection change only updates the marks on the existing rows. Creation runs as
 * a coroutine with m_creating as its busy flag, which also disables the name field and the button.
 * On success it selects the new collection and empties the search, and each outcome is reported in
 * a snack bar if the dialog is still open.
 */
#include "catalogue/creator/collection_picker_dialog.h"

#include "catalogue/common/search_field.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "kit/core/failure.h"
#include "kit/core/liveness.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/snack_bar.h"
#include "kit/widgets/text_label.h"
#include "ui/view_localizations.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace app::catalogue {

namespace {

constexpr std::chrono::seconds kSnackDuration{4};

// The 38 x 38 accent button: a plus, or a dark ring while a collection is created.
class CreateButton : public QWidget {
public:
    CreateButton(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("CreateCollectionButton"));
        m_ring = new kit::ProgressRing(16, 2, QColor::fromRgba(kit::palette::kGrey12), this);
        // Centres the 16-pixel ring in the 38-pixel button: (38 - 16) / 2 = 11.
        m_ring->move(11, 11);
        m_ring->hide();
        connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    }
    void setBusy(bool busy)
    {
        m_ring->setVisible(busy);
        // Qt delivers no mouse events to a disabled widget, so a second tap cannot arrive while
        // busy.
        setEnabled(!busy);
        update();
    }
    // Asks whether the ring would show if this button did, so the answer does not depend on the
    // dialog being on screen.
    [[nodiscard]] bool busy() const { return m_ring->isVisibleTo(this); }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled()) {
            m_onTap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::theme().color(kit::ColorToken::Accent));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        if (!busy()) {
            painter.setFont(kit::iconFont(20));
            painter.setPen(kit::theme().color(kit::ColorToken::OnAccent));
            painter.drawText(QRectF(rect()), Qt::AlignCenter, kit::materialIcon(QStringLiteral("add")));
        }
    }

private:
    std::function<void()> m_onTap;
    kit::ProgressRing* m_ring = nullptr;
};

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Border));
    }
};

// "Exception: x" from the repository becomes "x".
QString failureMessage(QString text)
{
    // The longer form has to go first: removing "Exception" first would turn "Exception: x" into
    // ": x". Each occurrence in the text is removed, not just a leading one.
    text.remove(QStringLiteral("Exception: "));
    text.remove(QStringLiteral("Exception"));
    return text;
}

} // namespace

CollectionPickerDialog::CollectionPickerDialog(CreatorPageController& controller, int position,
                                               QStringList initialSelection, QWidget* parent)
    : PickerDialog(controller, position, std::move(initialSelection), parent)
{
    setObjectName(QStringLiteral("CollectionPickerDialog"));
    QVBoxLayout* content = body();
    content->addSpacing(16);
    m_createLabel = new kit::TextLabel(kit::TextStyle{11, 600, 0.5, kit::ColorToken::TextSecondary});
    content->addWidget(m_createLabel);
    content->addSpacing(8);
    auto* creation = new QHBoxLayout();
    creation->setSpacing(8);
    m_name = new QLineEdit();
    m_name->setObjectName(QStringLiteral("CollectionNameField"));
    m_name->setFont(kit::theme().font(13));
    m_name->setFixedHeight(38);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { padding: 0 12px; }"));
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        const QString name = m_name->text().trimmed();
        if (!name.isEmpty() && !m_creating.value()) {
            // A QCoro task starts at once and runs on after its handle is dropped, so nothing
            // waits for it here; failures are handled inside createFromName.
            [[maybe_unused]] auto creating = createFromName(name);
        }
    });
    creation->addWidget(m_name, 1);
    m_create = new CreateButton([this] {
        const QString name = m_name->text().trimmed();
        if (!name.isEmpty() && !m_creating.value()) {
            [[maybe_unused]] auto creating = createFromName(name);
        }
    });
    creation->addWidget(m_create);
    content->addLayout(creation);
    content->addSpacing(16);
    content->addWidget(new Divider());
    content->addSpacing(16);
    // No controller is passed, so the field owns one. The hint is empty until retranslate() fills
    // it, and the query is stored trimmed, so a search of blanks lists everything.
    m_search = new SearchField(QString(), [this](const QString& text) { m_searchQuery.set(text.trimmed()); });
    content->addWidget(m_search);
    content->addSpacing(16);
    m_list = new PickerList();
    m_list->setObjectName(QStringLiteral("CollectionList"));
    content->addWidget(m_list);

    connect(&m_creating, &kit::ObservableSignal::changed, this, &CollectionPickerDialog::applyCreating);
    connect(&m_searchQuery, &kit::ObservableSignal::changed, this, &CollectionPickerDialog::rebuildList);
    connect(&controller.collections(), &kit::ObservableSignal::changed, this, &CollectionPickerDialog::rebuildList);
    connect(&controller.collectionsLoading(), &kit::ObservableSignal::changed, this,
            &CollectionPickerDialog::rebuildList);
    connect(&selection(), &kit::ObservableSignal::changed, this, [this] {
        for (QWidget* row : m_list->rows()) {
            // The cast relies on rebuildList giving the list nothing but PickerCheckRow widgets as
            // rows; keep that true if another kind of row is added.
            auto* check = static_cast<PickerCheckRow*>(row);
            check->setChecked(selection().value().contains(check->id()));
        }
    });
    // Has to follow the creation of the widgets, because retranslate() writes to the label, the
    // name field and the search field without null checks.
    retranslate();
    rebuildList();
    // Once the dialog has been drawn (the controller ignores it while a load runs).
    QTimer::singleShot(0, this, [this] {
        // The dialog may have finished or lost its controller before the timer fires. If it was
        // deleted, having it as the timer's context drops the call altogether.
        if (hasController() && !isFinished()) {
            [[maybe_unused]] auto loading = this->controller().loadCollections();
        }
    });
}

CollectionPickerDialog* CollectionPickerDialog::open(QWidget* context, CreatorPageController& controller, int position,
                                                     QStringList initialSelection)
{
    auto* dialog = new CollectionPickerDialog(controller, position, std::move(initialSelection));
    [[maybe_unused]] auto shown = kit::OverlayHost::of(context).showDialog(dialog);
    return dialog;
}

services::LocalizedText CollectionPickerDialog::titleText() const
{
    return creator_texts::kCollectionPickerTitle;
}

void CollectionPickerDialog::retranslate()
{
    PickerDialog::retranslate();
    const auto texts = frame::viewLocalizations(this);
    m_createLabel->setText(texts.text(creator_texts::kCreateLabel));
    m_name->setPlaceholderText(texts.text(creator_texts::kNameHint));
    m_search->setHint(texts.text(creator_texts::kCollectionSearchHint));
    // The label exists only while the list shows its empty notice; otherwise the pointer is null.
    if (m_noResults) {
        m_noResults->setText(texts.text(creator_texts::kNoResults));
    }
}

void CollectionPickerDialog::rebuildList()
{
    // Forgotten before the list content is replaced, so retranslate() cannot write to a label from
    // an earlier build. Only the empty case below sets it again.
    m_noResults = nullptr;
    // Loading comes before everything else: the ring takes the place of the list even when the
    // controller already holds collections.
    if (controller().collectionsLoading().value()) {
        m_list->setCentred(new kit::ProgressRing(24, 2.5, kit::theme().color(kit::ColorToken::Accent)));
        return;
    }
    const QString query = m_searchQuery.value().toLower();
    QList<QWidget*> rows;
    for (const auto& collection : controller().collections().value()) {
        // Both sides are in lower case, so "JAZZ" finds "Late Jazz Nights". An empty query lets
        // every collection through.
        if (!query.isEmpty() && !collection.title.toLower().contains(query)) {
            continue;
        }
        rows.append(new PickerCheckRow(collection.id, collection.title, selection().value().contains(collection.id),
                                       [this](const QString& id) { toggle(id); }));
    }
    // Covers both a query without a match and a controller with no collections at all.
    if (rows.isEmpty()) {
        m_noResults = new kit::TextLabel(frame::viewLocalizations(this).text(creator_texts::kNoResults),
                                         kit::TextStyle{13, 400, 0, kit::ColorToken::TextSecondary});
        m_noResults->setObjectName(QStringLiteral("PickerNoResults"));
        m_list->setCentred(m_noResults);
        return;
    }
    m_list->setRows(rows);
}

void CollectionPickerDialog::applyCreating()
{
    const bool creating = m_creating.value();
    m_name->setEnabled(!creating);
    static_cast<CreateButton*>(m_create)->setBusy(creating);
}

void CollectionPickerDialog::showSnack(const QString& text, const QColor& background)
{
    kit::OverlayHost::of(this).snackBars().show(text, background, kSnackDuration);
}

QCoro::Task<> CollectionPickerDialog::createFromName(QString name)
{
    // Trimming and the busy check are repeated here so that the coroutine keeps its own rules
    // whichever caller starts it.
    name = name.trimmed();
    if (name.isEmpty() || m_creating.value()) {
        co_return;
    }
    // Must be made before the wait, while the dialog surely exists, so it can tell afterwards
    // whether the dialog was destroyed meanwhile.
    kit::LivenessGuard guard(this);
    m_creating.set(true);
    std::optional<services::CollectionModel> created;
    std::optional<QString> failure;
    try {
        auto creating = controller().createCollection(name);
        created = co_await std::move(creating);
    } catch (const std::exception& e) {
        // Only the text is kept here; showing it has to wait until the check below has found the
        // dialog still alive.
        failure = kit::errorText(e);
    }
    // The guard is tested first because the other two are calls on this object, which must not be
    // made once it is gone.
    if (!guard || isFinished() || !hasController()) {
        co_return;
    }
    const auto texts = frame::viewLocalizations(this);
    if (failure) {
        // An error text of "Exception: name taken" is shown as "name taken" inside the translated
        // sentence.
        showSnack(texts.text(creator_texts::kCreateFailed).arg(failureMessage(*failure)),
                  QColor::fromRgba(kit::palette::kLightRed));
    } else if (!created) {
        showSnack(texts.text(creator_texts::kNothingReturned), QColor::fromRgba(kit::palette::kLightRed));
    } else {
        // toggle() flips the state, so calling it for a collection that is already selected would
        // take it out again.
        if (!selection().value().contains(created->id)) {
            toggle(created->id);
        }
        m_name->clear();
        // An old query could filter the new collection out of the list. Clearing through the
        // controller does not run the field's callback, so m_searchQuery is reset by hand on the
        // next line.
        m_search->controller()->clear();
        m_searchQuery.set(QString());
        showSnack(texts.text(creator_texts::kCreated), QColor::fromRgba(kit::palette::kGreen));
    }
    // Reached after success, failure and an empty result alike, so the name field and the button
    // become usable again in each case.
    m_creating.set(false);
}

void CollectionPickerDialog::write(int position, const QStringList& selection)
{
    // The selection is kept in two places, the observable for this position and the item's own
    // list, and both are written together so they agree. The position must be a valid index into
    // the items, since the cast would turn -1 into a huge number.
    controller().collectionSelectionFor(position).publish(selection);
    controller().items().value()[static_cast<std::size_t>(position)]->collectionIds = selection;
}

} // namespace app::catalogue
