/*
 * Draws a round icon button by hand and runs one stored callback when it is activated. A mouse
 * release inside the button and the accepted keys both end in click(), which is where the callback
 * is called. The event handlers keep the hover, press and keyboard-focus flags and ask for a
 * repaint; paintEvent picks the circle from those flags.
 */
#include "catalogue/collections/page_back_button.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace app::catalogue {

PageBackButton::PageBackButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_onPressed(std::move(onPressed))
{
    setObjectName(QStringLiteral("PageBackButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void PageBackButton::click()
{
    if (m_onPressed) {
        // The action may delete this button (the page pops itself).
        auto action = m_onPressed;
        // The local copy keeps the callable alive while it runs, and no member may be touched
        // after this call.
        action();
    }
}

void PageBackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = kit::theme().color(kit::ColorToken::TextPrimary);
    // A press wins over hover and focus: a held button gets opacity 0.12, the other two states
    // 0.08.
    if (m_hovered || m_pressed || m_keyboardFocus) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::palette::withOpacity(text, m_pressed ? 0.12 : 0.08));
        painter.drawEllipse(rect());
    }
    // The arrow glyph points left; in right-to-left text it is drawn mirrored.
    if (isMirrored()) {
        // Moving the origin to the right edge and then flipping sends x to width - x, so 10 lands
        // on 38. The flip alone would draw at negative x, outside the button.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.setFont(kit::iconFont(kGlyphPx));
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(QStringLiteral("arrow_back")));
}

void PageBackButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void PageBackButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_pressed = false;
    update();
}

void PageBackButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PageBackButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        // The flag is settled before click(), because the button may not exist afterwards.
        m_pressed = false;
        update();
        // Qt sends the release to the pressed widget even when the pointer has moved off it, so
        // letting go outside cancels the click.
        if (rect().contains(event->position().toPoint())) {
            click();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PageBackButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageBackButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void PageBackButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void PageBackButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

} // namespace app::catalogue
