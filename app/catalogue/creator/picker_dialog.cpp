/*
 * Builds the shared parts of the pickers: a clickable row, a list box that shows either rows or
 * one centred widget, and the dialog frame around them. A click on a row only reports its id;
 * PickerDialog::toggle() publishes a changed selection, and the marks follow when setChecked() is
 * called from outside. The selection stays within the dialog until apply() finds the queue item
 * again and hands the result to the subclass through write(). Texts are set on show and on a
 * language change, not in the constructor.
 */
#include "catalogue/creator/picker_dialog.h"

#include "catalogue/creator/creator_panel_texts.h"
#include "kit/style/palette.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/widgets/text_label.h"
#include "ui/account_controls.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app::catalogue {

PickerCheckRow::PickerCheckRow(QString id, const QString& name, bool checked,
                               std::function<void(const QString&)> onToggle, QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_onToggle(std::move(onToggle))
{
    setObjectName(QStringLiteral("PickerCheckRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    m_check = new frame::CheckMark(18);
    m_check->setChecked(checked);
    // Mark and label let the mouse through, so a click on either one lands on the row and is
    // handled in one place.
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_check);
    m_name = new kit::TextLabel(name, kit::TextStyle{13, 400, 0, kit::ColorToken::TextSecondary});
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_name, 1);
}

QString PickerCheckRow::name() const
{
    return m_name->text();
}

bool PickerCheckRow::isChecked() const
{
    return m_check->isChecked();
}

void PickerCheckRow::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

void PickerCheckRow::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the press does not go on to the parent widgets.
    event->accept();
}

void PickerCheckRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The row that got the press also gets the release, even when the pointer has left it; the
    // bounds test lets the user drag off to cancel. The row does not flip its own mark here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle) {
        m_onToggle(m_id);
    }
}

PickerList::PickerList(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    m_stack = new QStackedLayout(this);
    // Leaves free the one pixel where paintEvent() draws the border.
    m_stack->setContentsMargins(1, 1, 1, 1);
    m_scroll = new kit::SmoothScrollArea(kit::ScrollAxis::Vertical);
    m_scroll->setObjectName(QStringLiteral("PickerListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_content = new QWidget();
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 4, 0, 4);
    m_column->setSpacing(0);
    // The stretch stays behind the rows and takes up the spare height, so a short list sits at the
    // top.
    m_column->addStretch(1);
    m_scroll->setWidget(m_content);
    m_stack->addWidget(m_scroll);
    m_centreHolder = new QWidget();
    m_centreLayout = new QVBoxLayout(m_centreHolder);
    m_centreLayout->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_centreHolder);
}

// Hidden at once, because deleteLater() acts only when control is back in the event loop.
void PickerList::clearRows()
{
    for (QWidget* row : m_rows) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
}

// Takes over the widgets, which become children of the content. They have to be new ones: a row
// that is already in the list would be deleted with the old rows.
void PickerList::setRows(const QList<QWidget*>& rows)
{
    if (m_centred) {
        m_centred->deleteLater();
        m_centred = nullptr;
    }
    // The new rows are shown before the old ones go, so the content never shrinks in between (that would move the
    // scroll offset and look like the end of the list was reached).
    const QList<QWidget*> old = m_rows;
    // Inserting from index 0 puts the new rows ahead of the old ones and the stretch. With 2 old
    // and 3 new rows the order is new 0 to 2, old 3 and 4, stretch 5; once the old ones are out,
    // the stretch is at 3.
    for (int i = 0; i < rows.size(); ++i) {
        m_column->insertWidget(i, rows[i]);
        rows[i]->show();
    }
    m_rows = rows;
    for (QWidget* row : old) {
        m_column->removeWidget(row);
        row->hide();
        // Deferred, since the change may have been set off by a click that one of these rows is
        // still handling.
        row->deleteLater();
    }
    m_stack->setCurrentWidget(m_scroll);
}

// Takes over the widget and drops the earlier one, so passing the widget that is already shown
// would delete it.
void PickerList::setCentred(QWidget* centred)
{
    clearRows();
    if (m_centred) {
        m_centred->deleteLater();
    }
    m_centred = centred;
    if (centred) {
        m_centreLayout->addWidget(centred, 0, Qt::AlignCenter);
    }
    m_stack->setCurrentWidget(m_centreHolder);
}

void PickerList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    // A pen one pixel wide is centred on its path, so the half-pixel inset puts it on whole
    // pixels: at height 250 the path runs from 0.5 to 249.5 and covers pixel rows 0 and 249.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

PickerDialog::PickerDialog(CreatorPageController& controller, int position, QStringList initialSelection,
                           QWidget* parent)
    : kit::OverlayDialog(parent), m_controller(&controller), m_selection(std::move(initialSelection))
{
    const auto& queue = controller.items().value();
    // A position outside the queue leaves m_item empty, and apply() then writes nothing. The weak
    // pointer does not keep a removed item alive.
    if (position >= 0 && position < static_cast<int>(queue.size())) {
        m_item = queue[static_cast<std::size_t>(position)];
    }
    // The page (and its controller) can go while the dialog is open: the dialog goes with it.
    connect(&controller, &QObject::destroyed, this, &PickerDialog::dismiss);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // Created without text: the title comes from titleText(), which is pure virtual and cannot be
    // called during construction.
    m_title = new kit::TextLabel(kit::TextStyle{18, 700, 0, kit::ColorToken::TextPrimary});
    column->addWidget(m_title);
    m_body = new QVBoxLayout();
    m_body->setSpacing(0);
    column->addLayout(m_body);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton();
    m_cancel->setObjectName(QStringLiteral("PickerCancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFixedHeight(40);
    m_cancel->setFont(kit::theme().font(13, 600));
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 0 16px; }"
                       "QPushButton:hover { color: %2; }")
            .arg(kit::theme().color(kit::ColorToken::TextSecondary).name(),
                 kit::theme().color(kit::ColorToken::TextPrimary).name()));
    connect(m_cancel, &QPushButton::clicked, this, &PickerDialog::dismiss);
    buttons->addWidget(m_cancel);
    m_apply = kit::makeRaisedButton(QString());
    m_apply->setObjectName(QStringLiteral("PickerApply"));
    m_apply->setCursor(Qt::PointingHandCursor);
    m_apply->setFixedHeight(40);
    connect(m_apply, &QPushButton::clicked, this, &PickerDialog::apply);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);
}

// The list keeps the order of the clicks: from a, b, toggling a gives b, and toggling it again
// gives b, a.
void PickerDialog::toggle(const QString& id)
{
    QStringList next = m_selection.value();
    if (next.contains(id)) {
        next.removeAll(id);
    } else {
        next.append(id);
    }
    m_selection.publish(std::move(next));
}

void PickerDialog::apply()
{
    // Stops a second click from writing again once the dialog has finished.
    if (isFinished()) {
        return;
    }
    const auto item = m_item.lock();
    if (m_controller && item) {
        // The position is looked up afresh, because the queue may have changed: an item opened at
        // 2 is at 1 after an earlier one was removed. Items are compared by pointer, so an
        // equal-looking entry is no match.
        const auto& queue = m_controller->items().value();
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (queue[i] == item) {
                write(static_cast<int>(i), m_selection.value());
                // Leaves the loop at once, since write() may change the queue that is being
                // walked.
                break;
            }
        }
    }
    // The selection is returned even when no item was found, so a result does not prove that
    // anything was written.
    finish(QVariant(m_selection.value()));
}

void PickerDialog::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_title->setText(texts.text(titleText()));
    m_cancel->setText(texts.text(creator_texts::kCancel));
    m_apply->setText(texts.text(creator_texts::kApply));
    // Measured after setText(), with 40 pixels added for the sides: a text 110 wide gives at least
    // 150.
    m_apply->setMinimumWidth(m_apply->fontMetrics().horizontalAdvance(m_apply->text()) + 40);
}

void PickerDialog::showEvent(QShowEvent* event)
{
    kit::OverlayDialog::showEvent(event);
    // Placed under the window's language scope only now.
    retranslate();
}

void PickerDialog::changeEvent(QEvent* event)
{
    kit::OverlayDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void PickerDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace app::catalogue
