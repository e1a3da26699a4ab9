/*
 * Shows one queued upload as a card and keeps it in step with the controller. The card holds its
 * item and guarded pointers to the controller's title, tag and collection observables; typing
 * writes to the title observable and the item, and changes of the observables come back through
 * their signals. refresh() hands the item's state to the child widgets and ends with
 * retranslate(), which sets the texts that depend on language and selection counts. The card
 * connects to no signal for the item's status, so refresh() has to be called after the status
 * changes. Any status but pending locks the card against editing, picking and removal.
 */
#include "catalogue/creator/upload_details_card.h"

#include "catalogue/creator/collection_picker_dialog.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "catalogue/creator/queued_file_tile.h"
#include "catalogue/creator/tag_picker_dialog.h"
#include "catalogue/creator/upload_thumbnail.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace app::catalogue {

using kit::palette::withOpacity;
using services::UploadItemStatus;

namespace {

// Server texts can be long (a whole error page); the tool tip shows the start of them.
constexpr int kMaxToolTipLength = 500;

QString localized(const QObject* view, const services::LocalizedText& text)
{
    return frame::viewLocalizations(view).text(text);
}

// A glyph that acts on a click.
class GlyphButton : public QWidget {
public:
    GlyphButton(const QString& glyph, int px, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_glyph(glyph), m_px(px), m_onTap(std::move(onTap))
    {
        // Leaves 2 px around the glyph on each side: an 18 px glyph gets a 22 px square.
        setFixedSize(px + 4, px + 4);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    // The base class would ignore the press and pass it on to the parent, and the matching release
    // would then not arrive here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the widget cancels the click, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // The callback can remove the item whose card holds this button, so no member is read
            // after it.
            m_onTap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(kit::iconFont(m_px));
        painter.setPen(m_hovered ? QColor::fromRgba(kit::palette::kLightRed)
                                 : kit::theme().color(kit::ColorToken::TextTertiary));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kit::materialIcon(m_glyph));
    }

private:
    QString m_glyph;
    int m_px;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

} // namespace

// The box of a SelectionField.
class SelectionBox : public QWidget {
public:
    // Draws and handles clicks from the private state of its field, of which it is a friend. It is
    // also the field's child, so the plain back pointer does not outlive its target.
    explicit SelectionBox(SelectionField* field) : QWidget(field), m_field(field)
    {
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // update() has several overloads, so the one without arguments has to be picked by name.
        connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The lock is read at the moment of the release, so a field locked while the button is
        // held down does not open its picker.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_field->m_locked &&
            m_field->m_onTap) {
            m_field->m_onTap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& theme = kit::theme();
        painter.setPen(QPen(theme.color(kit::ColorToken::FieldBorder), 1));
        painter.setBrush(theme.color(m_field->m_locked ? kit::ColorToken::FieldDisabled : kit::ColorToken::FieldFill));
        // The 1 px pen is centred on the outline; moving it in by half a pixel puts the line on
        // whole pixels and keeps it inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor grey = theme.color(kit::ColorToken::TextSecondary);
        painter.setPen(grey);
        painter.setFont(kit::iconFont(16));
        painter.drawText(QRectF(12, 0, 16, height()), Qt::AlignCenter, kit::materialIcon(m_field->m_glyph));
        painter.drawText(QRectF(width() - 12 - 18, 0, 18, height()), Qt::AlignCenter,
                         kit::materialIcon(QStringLiteral("expand_more")));
        const QFont font = theme.font(13, 400);
        painter.setFont(font);
        painter.setPen(m_field->m_active ? theme.color(kit::ColorToken::TextPrimary) : grey);
        // The text lies between the two glyphs: 12 + 16 + 10 = 38 px are kept free on the left and
        // 12 + 18 + 8 = 38 px on the right, so a 200 px box leaves 124 px before the text is
        // elided.
        const QRectF textBox(12 + 16 + 10, 0, width() - (12 + 16 + 10) - (12 + 18 + 8), height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(m_field->m_text, Qt::ElideRight, textBox.width()));
    }

private:
    SelectionField* m_field;
};

SelectionField::SelectionField(const QString& glyph, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_onTap(std::move(onTap))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new kit::TextLabel(kit::TextStyle{10, 600, 1.0, kit::ColorToken::TextTertiary});
    column->addWidget(m_label);
    m_box = new SelectionBox(this);
    column->addWidget(m_box);
}

void SelectionField::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString SelectionField::label() const
{
    return m_label->text();
}

void SelectionField::setText(const QString& text, bool active)
{
    m_text = text;
    m_active = active;
    m_box->setCursor(m_locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_box->update();
}

// Leaves the text and its active flag alone. A caller that changes the lock has to call setText()
// as well if the text colour should follow, as the card does in refresh().
void SelectionField::setLocked(bool locked)
{
    m_locked = locked;
    m_box->setCursor(m_locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_box->update();
}

UploadStatusIcon::UploadStatusIcon(QWidget* parent) : QWidget(parent)
{
    setFixedSize(18, 18);
    m_ring = new kit::ProgressRing(16, 2, QColor::fromRgba(kit::palette::kWhite), this);
    // Centres the 16 px ring in the 18 px icon.
    m_ring->move(1, 1);
    m_ring->hide();
}

void UploadStatusIcon::setItem(const UploadItem& item)
{
    // Status and error are copied, so the icon keeps no reference to the item and shows later
    // changes only after another call.
    m_status = item.status;
    m_error = item.error;
    m_ring->setVisible(m_status == UploadItemStatus::uploading);
    applyToolTip();
    update();
}

bool UploadStatusIcon::showsRing() const
{
    // Asks whether the ring would show if the icon did, so the answer also holds while the card
    // itself is not on screen.
    return m_ring->isVisibleTo(this);
}

void UploadStatusIcon::applyToolTip()
{
    if (m_status != UploadItemStatus::error) {
        m_toolTipText.clear();
        setToolTip(QString());
        return;
    }
    QString text = m_error.value_or(QString());
    // A missing error and an empty one are treated alike.
    if (text.isEmpty()) {
        text = localized(this, creator_texts::kUnknownError);
    }
    // Cut before the escaping below, so that the limit counts shown characters and no entity such
    // as &lt; is split. A text of 501 units becomes 500 plus the ellipsis.
    if (text.size() > kMaxToolTipLength) {
        text = text.left(kMaxToolTipLength) + QStringLiteral("…");
    }
    m_toolTipText = text;
    // Shown as plain text: a server's body must not be read as markup.
    setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
}

void UploadStatusIcon::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tool tip may hold the localized fallback text, which has to be looked up again in the
    // new language.
    if (event->type() == QEvent::LanguageChange) {
        applyToolTip();
    }
}

void UploadStatusIcon::paintEvent(QPaintEvent*)
{
    // Pending shows nothing, and uploading is drawn by the child ring. Only success and error go
    // on, and the dereferenced colour below relies on that.
    if (m_status != UploadItemStatus::success && m_status != UploadItemStatus::error) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(kit::iconFont(18));
    painter.setPen(*uploadStatusColor(m_status));
    painter.drawText(QRectF(rect()), Qt::AlignCenter,
                     kit::materialIcon(m_status == UploadItemStatus::success ? QStringLiteral("check_circle")
                                                                             : QStringLiteral("error")));
}

// The item must already be in the controller's queue, because its position selects the three
// observables the card binds to.
UploadDetailsCard::UploadDetailsCard(CreatorPageController& controller, CreatorPageController::Item item,
                                     QWidget* parent)
    : QWidget(parent), m_controller(controller), m_item(std::move(item))
{
    setObjectName(QStringLiteral("UploadDetailsCard"));
    const int at = position();
    m_editor = &m_controller.titleControllerFor(at);
    // The title observable is filled only when it is empty, so a text it already holds wins over
    // the item's title.
    if (m_editor->value().isEmpty() && !m_item->title.isEmpty()) {
        m_editor->set(m_item->title);
    }
    m_tagSelection = &m_controller.tagSelectionFor(at);
    m_collectionSelection = &m_controller.collectionSelectionFor(at);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    m_thumbnail = new UploadThumbnail(QSize(96, 54), QSize(192, 108), 6);
    row->addWidget(m_thumbnail, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout();
    middle->setSpacing(12);
    m_title = new QLineEdit();
    m_title->setObjectName(QStringLiteral("UploadTitleField"));
    m_title->setFont(kit::theme().font(13));
    m_title->setStyleSheet(QStringLiteral("QLineEdit { padding: 8px 12px; }"));
    // Set before the connection below is made, so this first fill is not written back as if it had
    // been typed.
    m_title->setText(m_editor->value());
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The observables belong to the controller and may be gone before the card; the item still
        // receives the text then.
        if (m_editor) {
            m_editor->set(text);
        }
        m_item->title = text;
    });
    middle->addWidget(m_title);
    auto* fields = new QHBoxLayout();
    fields->setSpacing(12);
    m_tags = new SelectionField(QStringLiteral("local_offer"), [this] { openTags(); });
    m_tags->setObjectName(QStringLiteral("TagsField"));
    m_collections = new SelectionField(QStringLiteral("folder_open"), [this] { openCollections(); });
    m_collections->setObjectName(QStringLiteral("CollectionsField"));
    fields->addWidget(m_tags, 1);
    fields->addWidget(m_collections, 1);
    middle->addLayout(fields);
    row->addLayout(middle, 1);

    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    m_status = new UploadStatusIcon();
    right->addWidget(m_status, 0, Qt::AlignHCenter);
    m_remove = new GlyphButton(QStringLiteral("delete_outline"), 18, [this] { remove(); });
    m_remove->setObjectName(QStringLiteral("UploadCardRemove"));
    right->addWidget(m_remove, 0, Qt::AlignHCenter);
    right->addStretch(1);
    row->addLayout(right);

    // Both selections lead to a full refresh, which recounts them for the field texts.
    for (auto* holder : {m_tagSelection.data(), m_collectionSelection.data()}) {
        connect(holder, &kit::ObservableSignal::changed, this, &UploadDetailsCard::refresh);
    }
    connect(m_editor, &kit::ObservableSignal::changed, this, [this] {
        // Typing sets the observable, whose signal arrives back here. The comparison ends that
        // loop, and it also spares the cursor, which setText() would move to the end.
        if (m_editor && m_title->text() != m_editor->value()) {
            m_title->setText(m_editor->value());
        }
    });
    connect(&kit::theme(), &kit::Theme::changed, this, [this] { m_title->setFont(kit::theme().font(13)); });
    // Comes last because it touches all the child widgets created above.
    refresh();
}

int UploadDetailsCard::position() const
{
    const auto& queue = m_controller.items().value();
    // A linear search at each call, so the result follows removals: when the first of three items
    // leaves, the card of the third gets 1 instead of 2.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i] == m_item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool UploadDetailsCard::isLocked() const
{
    return m_item->status != UploadItemStatus::pending;
}

QColor UploadDetailsCard::borderColor() const
{
    // Without a default case a compiler can warn when a status is added. The return after the
    // switch covers values outside the enumeration with the pending colour.
    switch (m_item->status) {
    case UploadItemStatus::pending:
        return QColor::fromRgba(kit::palette::kGrey1F);
    case UploadItemStatus::uploading:
        return QColor::fromRgba(kit::palette::kGrey52);
    case UploadItemStatus::success:
        return withOpacity(kit::palette::kGreen, 0.4);
    case UploadItemStatus::error:
        return withOpacity(kit::palette::kRed, 0.4);
    }
    return QColor::fromRgba(kit::palette::kGrey1F);
}

void UploadDetailsCard::refresh()
{
    const bool locked = isLocked();
    m_thumbnail->setItem(*m_item);
    m_title->setEnabled(!locked);
    kit::setTextColor(m_title,
                      locked ? kit::theme().color(kit::ColorToken::TextSecondary)
                             : kit::theme().color(kit::ColorToken::TextPrimary));
    m_tags->setLocked(locked);
    m_collections->setLocked(locked);
    m_status->setItem(*m_item);
    m_remove->setVisible(!locked);
    // Follows the setLocked() calls because it sets each field's text together with its active
    // flag, which depends on the lock. The update() after it repaints the border, whose colour is
    // read from the status while painting.
    retranslate();
    update();
}

void UploadDetailsCard::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    const bool locked = isLocked();
    m_title->setPlaceholderText(texts.text(creator_texts::kTitleHint));
    m_tags->setLabel(texts.text(creator_texts::kTagsLabel));
    m_collections->setLabel(texts.text(creator_texts::kCollectionsLabel));
    // An observable that no longer exists counts as an empty selection.
    const qsizetype tags = m_tagSelection ? m_tagSelection->value().size() : 0;
    const qsizetype collections = m_collectionSelection ? m_collectionSelection->value().size() : 0;
    // A locked card still shows its count, but in grey: three tags on an uploading item give the
    // "chosen" text with 3 and an inactive field.
    m_tags->setText(tags > 0 ? texts.text(creator_texts::kTagsChosen).arg(tags) : texts.text(creator_texts::kTagsNone),
                    !locked && tags > 0);
    m_collections->setText(collections > 0 ? texts.text(creator_texts::kCollectionsChosen).arg(collections)
                                           : texts.text(creator_texts::kCollectionsNone),
                           !locked && collections > 0);
}

void UploadDetailsCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void UploadDetailsCard::openTags()
{
    // Looked up at the click, since the queue may have changed since the card was built. The
    // picker gets the current selection to start from, and its result comes back through the
    // observable that refresh() is connected to.
    const int at = position();
    if (at < 0 || isLocked() || !m_tagSelection) {
        return;
    }
    TagPickerDialog::open(this, m_controller, at, m_tagSelection->value());
}

void UploadDetailsCard::openCollections()
{
    const int at = position();
    // The same conditions as in openTags(): the item is still queued, still pending, and its
    // selection still exists.
    if (at < 0 || isLocked() || !m_collectionSelection) {
        return;
    }
    CollectionPickerDialog::open(this, m_controller, at, m_collectionSelection->value());
}

void UploadDetailsCard::remove()
{
    const int at = position();
    // The status may have changed since the last refresh() hid or showed the icon, so it is
    // checked again here. An item that has left the queue has position -1, which must not reach
    // removeAt().
    if (at >= 0 && !isLocked()) {
        m_controller.removeAt(at);
    }
}

void UploadDetailsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    // Inset by half a pixel for a sharp 1 px border, as in SelectionBox.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace app::catalogue
