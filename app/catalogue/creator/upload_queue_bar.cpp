/*
 * Shows the state of the upload queue and offers the actions on it. The widgets hold no state of
 * their own: clicks call the controller or set its values, the controller's signals run refresh(),
 * and refresh() rewrites every text, visibility and enabled state from the controller. The left
 * side is a stack with either one status line or the two chips, where the chips need a queue that
 * is not sending and has at least one sent or failed item. UploadStatusChip paints itself and
 * reports a size that follows its text.
 */
#include "catalogue/creator/upload_queue_bar.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"
#include "ui/account_controls.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

#include <cmath>

namespace app::catalogue {

using kit::palette::withOpacity;
using services::UploadItemStatus;

// The fixed size policy makes sizeHint() the chip's size in a layout. Whatever changes the text or
// the font must therefore call updateGeometry() as well as update().
UploadStatusChip::UploadStatusChip(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A theme change can bring another font, so the chip is measured again and not just repainted.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void UploadStatusChip::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize UploadStatusChip::sizeHint() const
{
    const QFontMetricsF metrics(kit::theme().font(11, 600));
    // Rounded up so that the text is not cut: a width of 61.2 becomes 62, and with 12 on each side
    // the chip is 86 wide.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 24,
            static_cast<int>(std::ceil(metrics.height())) + 10};
}

void UploadStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(m_color, 0.3), 1));
    painter.setBrush(withOpacity(m_color, 0.1));
    // Half a pixel in from each edge puts the 1 px border fully inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Limited to half the height, so low chips get round ends: a chip 24 high has a box of 23 and
    // a radius of 11.5. The full 20 needs a box at least 40 high.
    const double radius = std::min(20.0, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(m_color);
    painter.setFont(kit::theme().font(11, 600));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

UploadQueueBar::UploadQueueBar(CreatorPageController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("UploadQueueBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* statusHolder = new QWidget();
    m_statusStack = new QStackedLayout(statusHolder);
    m_status = new kit::TextLabel(kit::TextStyle{13, 500, 0, kit::ColorToken::TextSecondary});
    m_status->setObjectName(QStringLiteral("QueueStatus"));
    m_status->setMinimumWidth(40);
    // The text's own width is ignored, so a long translation cannot push the buttons aside; the
    // line takes what the row leaves, down to the minimum of 40.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusStack->addWidget(m_status);
    m_chips = new QWidget();
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    m_sent = new UploadStatusChip(QColor::fromRgba(kit::palette::kGreen));
    m_sent->setObjectName(QStringLiteral("SentChip"));
    m_failures = new UploadStatusChip(QColor::fromRgba(kit::palette::kRed));
    m_failures->setObjectName(QStringLiteral("FailureChip"));
    chips->addWidget(m_sent);
    chips->addWidget(m_failures);
    chips->addStretch(1);
    m_statusStack->addWidget(m_chips);
    row->addWidget(statusHolder, 1);

    m_check = new frame::CheckMark(20);
    m_check->setObjectName(QStringLiteral("RemoveAfterUploadBox"));
    m_check->setCursor(Qt::PointingHandCursor);
    // Box and label share one event filter, so a click on either toggles the setting.
    m_check->installEventFilter(this);
    auto* checkRow = new QHBoxLayout();
    checkRow->setSpacing(8);
    checkRow->addWidget(m_check);
    m_checkLabel = new kit::TextLabel(kit::TextStyle{13, 400, 0, kit::ColorToken::TextSecondary});
    m_checkLabel->setObjectName(QStringLiteral("RemoveAfterUploadLabel"));
    m_checkLabel->setCursor(Qt::PointingHandCursor);
    m_checkLabel->installEventFilter(this);
    checkRow->addWidget(m_checkLabel);
    row->addLayout(checkRow);

    m_clear = kit::makeOutlinedButton(QString());
    m_clear->setObjectName(QStringLiteral("ClearButton"));
    m_clear->setFixedHeight(40);
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_controller.clear(); });
    row->addWidget(m_clear);

    m_send = kit::makeRaisedButton(QString());
    m_send->setObjectName(QStringLiteral("SendAllButton"));
    m_send->setFixedHeight(40);
    m_send->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own; a layout inside it holds glyph, ring and label, so that
    // the glyph can give way to the ring.
    auto* inside = new QHBoxLayout(m_send);
    inside->setContentsMargins(20, 0, 20, 0);
    inside->setSpacing(8);
    m_sendGlyph = new kit::TextLabel(kit::TextStyle{16, 400, 0, kit::ColorToken::OnAccent});
    m_sendGlyph->setText(kit::materialIcon(QStringLiteral("cloud_upload")));
    m_sendRing = new kit::ProgressRing(14, 2, QColor::fromRgba(kit::palette::kGrey12));
    m_sendLabel = new kit::TextLabel(kit::TextStyle{13, 700, 1.5, kit::ColorToken::OnAccent});
    for (QWidget* part :
         {static_cast<QWidget*>(m_sendGlyph), static_cast<QWidget*>(m_sendRing), static_cast<QWidget*>(m_sendLabel)}) {
        // As children of the button these parts would receive the mouse events themselves; this
        // lets hover and clicks through to the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    inside->addWidget(m_sendGlyph);
    inside->addWidget(m_sendRing);
    inside->addWidget(m_sendLabel);
    connect(m_send, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto run = m_controller.sendAll(); });
    row->addWidget(m_send);

    // Cast to their common base so that one loop can connect them. refresh() does not read the
    // current index, but its change is a cue to count the pending items again.
    for (const kit::ObservableSignal* source :
         {static_cast<const kit::ObservableSignal*>(&m_controller.items()),
          static_cast<const kit::ObservableSignal*>(&m_controller.sending()),
          static_cast<const kit::ObservableSignal*>(&m_controller.removeAfterUpload()),
          static_cast<const kit::ObservableSignal*>(&m_controller.currentIndex())}) {
        connect(source, &kit::ObservableSignal::changed, this, &UploadQueueBar::refresh);
    }
    m_sendGlyph->setFont(kit::iconFont(16));
    refresh();
}

QString UploadQueueBar::statusText() const
{
    // m_status keeps its old text while the chips are in front, so the visible page decides and
    // not the text.
    return m_statusStack->currentWidget() == m_status ? m_status->text() : QString();
}

QString UploadQueueBar::sendText() const
{
    return m_sendLabel->text();
}

bool UploadQueueBar::sendShowsRing() const
{
    // Asks whether the ring would show if the button did, so the answer holds even when the bar
    // itself is not on screen.
    return m_sendRing->isVisibleTo(m_send);
}

// Safe to run at any time after construction, as it sets everything anew from the controller. Some
// steps depend on earlier ones: the button's width needs the final texts and visibilities, and the
// dimming needs the final enabled state.
void UploadQueueBar::refresh()
{
    const auto texts = frame::viewLocalizations(this);
    const auto& queue = m_controller.items().value();
    const int total = static_cast<int>(queue.size());
    const bool sending = m_controller.sending().value();
    const int sent = m_controller.successCount();
    const int failed = m_controller.errorCount();
    if (sending) {
        // Every item that is no longer pending counts as handled, failures included: 5 items with
        // 3 pending give 2 of 5.
        m_status->setText(
            texts.text(creator_texts::kSendingStatus).arg(total - m_controller.pendingCount()).arg(total));
        m_statusStack->setCurrentWidget(m_status);
    } else if (sent == 0 && failed == 0) {
        // The singular has a text of its own without a number to fill in; the same holds for the
        // chips below.
        m_status->setText(total == 1 ? texts.text(creator_texts::kReadyOne)
                                     : texts.text(creator_texts::kReadyMany).arg(total));
        m_statusStack->setCurrentWidget(m_status);
    } else {
        m_sent->setText(sent == 1 ? texts.text(creator_texts::kSentOne)
                                  : texts.text(creator_texts::kSentMany).arg(sent));
        // With 4 sent and none failed only the first chip shows; the branch above ensures that at
        // least one of the two does.
        m_sent->setVisible(sent > 0);
        m_failures->setText(failed == 1 ? texts.text(creator_texts::kFailureOne)
                                        : texts.text(creator_texts::kFailureMany).arg(failed));
        m_failures->setVisible(failed > 0);
        m_statusStack->setCurrentWidget(m_chips);
    }

    // The box mirrors the controller's value; a click changes that value and reaches the box
    // through this line.
    m_check->setChecked(m_controller.removeAfterUpload().value());
    m_check->setEnabled(!sending);
    m_checkLabel->setEnabled(!sending);
    m_checkLabel->setText(texts.text(creator_texts::kRemoveAfterUpload));
    m_checkLabel->setTextStyle(
        kit::TextStyle{13, 400, 0, sending ? kit::ColorToken::TextTertiary : kit::ColorToken::TextSecondary});

    m_clear->setText(texts.text(creator_texts::kClear));
    // Measured again for each language, with 20 on each side; as a minimum, it still lets the
    // layout make the button wider.
    m_clear->setMinimumWidth(m_clear->fontMetrics().horizontalAdvance(m_clear->text()) + 40);
    // Hidden during a run, and also before one, when nothing has been sent or has failed yet.
    m_clear->setVisible(!sending && (sent > 0 || failed > 0));

    m_send->setEnabled(m_controller.canSend());
    m_sendLabel->setText(texts.text(sending ? creator_texts::kSending : creator_texts::kSendAll));
    m_sendGlyph->setVisible(!sending);
    m_sendRing->setVisible(sending);
    // Read after setEnabled() above. An empty value removes the override, so an enabled button
    // gets its accent text colour back.
    const std::optional<QColor> dimmed =
        m_send->isEnabled() ? std::nullopt : std::optional<QColor>(kit::theme().color(kit::ColorToken::TextTertiary));
    m_sendGlyph->setColorOverride(dimmed);
    m_sendLabel->setColorOverride(dimmed);
    // A push button's own size hint does not count the layout inside it, so the width is taken
    // from that layout. It changes between glyph and ring and with the label's text.
    m_send->setMinimumWidth(m_send->layout()->sizeHint().width());
    setVisible(total > 0);
}

bool UploadQueueBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_check || watched == m_checkLabel) && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // A left release counts only inside the widget, so dragging off before letting go cancels
        // the click. While a run is on, the setting stays as it is.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()) &&
            !m_controller.sending().value()) {
            m_controller.removeAfterUpload().set(!m_controller.removeAfterUpload().value());
        }
        // Consumed even when nothing was toggled, so the watched widget does not handle the
        // release as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UploadQueueBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // refresh() sets all translated texts and the widths that depend on them, so no separate
        // pass is needed.
        refresh();
    }
}

} // namespace app::catalogue
