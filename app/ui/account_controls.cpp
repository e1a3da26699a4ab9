/*
 * Paints the controls of the account forms and keeps each one's visual state. The button and the
 * check mark draw themselves in paintEvent; a setter or an enabled change moves an animation
 * value, and each new value asks for a repaint that reads it back. The link and the field instead
 * wrap child widgets and turn their events into signals. Meaning stays with the owner: the field
 * reports touches, submits and eye clicks, and the owner answers through setError, setObscured and
 * setMark. Colours come mostly from the current theme, so the painted controls repaint when it
 * changes.
 */
#include "ui/account_controls.h"

#include "kit/style/fonts.h"
#include "kit/style/stock_style.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app::frame {

namespace {
constexpr std::chrono::milliseconds kEnableFade{200};
constexpr std::chrono::milliseconds kCheckFade{200};
} // namespace

// The pixmap holds twice the logical size, so the glyph stays sharp on dense screens: px 18 gives
// 36 by 36 pixels. With the device pixel ratio set, the drawing below still works in logical
// units. The colour is baked in, so another colour needs a new icon.
QIcon glyphIcon(const QString& materialName, int px, const QColor& color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(px, px) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content; without this fill, noise would show around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(kit::iconFont(px));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, px, px), Qt::AlignCenter, kit::materialIcon(materialName));
    // The painter has to let go of the pixmap before it is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// --- AccountButton ---

AccountButton::AccountButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The ring is a child widget, so it paints itself on top of the button and is only shown or
    // hidden here. Without a ring colour of its own it takes the label's.
    m_ring = new kit::ProgressRing(m_look.ringDiameter, 2.0, m_look.ringColor.value_or(labelColor()), this);
    m_ring->hide();
    connect(&m_opacity, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // The ring stores its colour, so a theme change has to hand it the new one. The label's font
    // may change too, and with it the size hint, hence updateGeometry.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        m_ring->setColor(m_look.ringColor.value_or(labelColor()));
        updateGeometry();
        update();
    });
}

// Showing the ring and dropping the label go together: paintEvent stops before the label while
// m_busy is set. The size hint ignores the busy state, so the form does not shift.
void AccountButton::setBusy(bool busy)
{
    m_busy = busy;
    m_ring->setVisible(busy);
    placeRing();
    update();
}

QSize AccountButton::sizeHint() const
{
    // The width is the label plus 24 px on each side, and 26 px for a glyph: 18 px of glyph and an
    // 8 px gap, which must match glyphWidth in paintEvent. A 100 px label with a glyph asks for
    // 100 + 26 + 48 = 174 px.
    const QFontMetrics metrics(kit::theme().font(m_look.label));
    const int glyph = m_look.glyph ? 26 : 0;
    return {metrics.horizontalAdvance(text()) + glyph + 48, m_look.height};
}

QSize AccountButton::minimumSizeHint() const
{
    // A layout may squeeze the button down to a square, whatever its label needs.
    return {m_look.height, m_look.height};
}

QColor AccountButton::labelColor() const
{
    const kit::Theme& t = kit::theme();
    switch (m_look.kind) {
    case Kind::Filled:
    case Kind::White:
        return t.color(kit::ColorToken::OnAccent);
    case Kind::AccentOutlined:
        return t.color(kit::ColorToken::Accent);
    case Kind::Outlined:
    case Kind::Text:
        return t.color(kit::ColorToken::TextSecondary);
    case Kind::Dark:
        return t.color(kit::ColorToken::TextPrimary);
    }
    return t.color(kit::ColorToken::TextPrimary);
}

void AccountButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Starts the fade from here so that it also runs when a parent is enabled or disabled, since
    // Qt sends this event to the children as well.
    if (event->type() == QEvent::EnabledChange) {
        m_opacity.animateTo(isEnabled() ? 1.0 : m_look.disabledOpacity, kEnableFade, kit::curves::linear());
    }
}

void AccountButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeRing();
}

void AccountButton::placeRing()
{
    // Centres the ring; a 20 px ring in a 200 by 48 button lands at 90, 14. The position depends
    // on the button's size, so each resize calls this again.
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

void AccountButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity.value());
    const kit::Theme& t = kit::theme();
    // Insetting by half a pixel puts the 1 px border on pixel centres, which keeps its straight
    // edges crisp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 8.0;
    QColor ground = Qt::transparent;
    QColor border = Qt::transparent;
    switch (m_look.kind) {
    case Kind::Filled:
        ground = t.color(kit::ColorToken::Accent);
        break;
    case Kind::White:
        ground = QColor::fromRgba(kit::palette::kWhite);
        break;
    case Kind::AccentOutlined:
        border = t.color(kit::ColorToken::Accent);
        break;
    case Kind::Outlined:
        border = t.color(kit::ColorToken::Outline);
        break;
    case Kind::Dark:
        ground = QColor::fromRgba(kit::palette::kGrey1A);
        border = t.color(kit::ColorToken::FieldBorder);
        break;
    case Kind::Text:
        break;
    }
    // A filled ground changes its own shade: a factor of 108 lightens it under the pointer, while
    // 90, being below 100, darkens it when pressed. A kind without a ground has no shade to change
    // and gets a faint white veil instead.
    if (isDown() || underMouse()) {
        ground = ground.alpha() ? ground.lighter(isDown() ? 90 : 108)
                                : kit::palette::withOpacity(kit::palette::kWhite, 0.05);
    }
    painter.setPen(border.alpha() ? QPen(border, 1.0) : Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setPen(QPen(kit::palette::withOpacity(t.color(kit::ColorToken::TextPrimary), 0.35), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-0.0, -0.0, 0, 0), radius, radius);
    }
    // The ground, border and focus ring are already drawn, so a busy button keeps its shape and
    // loses only glyph and label.
    if (m_busy) {
        return;
    }
    const QColor color = labelColor();
    const QFont font = t.font(m_look.label);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int glyphWidth = m_look.glyph ? 18 + 8 : 0;
    // Glyph and label are centred as one group. At width 200 with an 80 px label and a glyph, x is
    // (200 - 80 - 26) / 2 = 47, and the label starts at 47 + 26 = 73.
    int x = (width() - textWidth - glyphWidth) / 2;
    if (m_look.glyph) {
        painter.setFont(kit::iconFont(18));
        painter.setPen(color);
        painter.drawText(QRect(x, 0, 18, height()), Qt::AlignCenter, kit::materialIcon(*m_look.glyph));
        x += glyphWidth;
    }
    painter.setFont(font);
    painter.setPen(color);
    // The 2 px of extra width keep the last letter from being clipped when it reaches past its
    // advance.
    painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- CheckMark ---

CheckMark::CheckMark(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    // Clicks pass through to the parent widget, so the mark never toggles itself; its owner calls
    // setChecked.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_progress, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void CheckMark::setChecked(bool checked)
{
    if (checked == m_checked) {
        return;
    }
    m_checked = checked;
    // A box that has not been seen yet starts in its state: only a change the user can watch animates.
    if (isVisible()) {
        m_progress.animateTo(checked ? 1.0 : 0.0, kCheckFade, kit::curves::linear());
    } else {
        // isVisible is also false while a parent is hidden, so a state set before the page is
        // shown appears at once.
        m_progress.jumpTo(checked ? 1.0 : 0.0);
    }
    update();
}

void CheckMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_progress.value();
    const QColor accent = kit::theme().color(kit::ColorToken::Accent);
    // One value drives ground, border and tick together: 0 is the dark unchecked box, 1 the full
    // accent, and values between are blends.
    const QColor ground = kit::mixColor(QColor::fromRgba(kit::palette::kGrey1A), accent, t);
    const QColor border = kit::mixColor(QColor::fromRgba(kit::palette::kGrey52), accent, t);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(ground);
    painter.drawRoundedRect(box, 4, 4);
    if (t > 0.0) {
        painter.setOpacity(t);
        painter.setFont(kit::iconFont(width() - 4));
        painter.setPen(QColor::fromRgba(kit::palette::kWhite));
        painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(QStringLiteral("check")));
    }
}

// --- LinkText ---

LinkText::LinkText(const QString& text, const kit::TextStyle& style, bool underline, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new kit::TextLabel(text, style, this);
    if (underline) {
        QFont font = m_label->font();
        font.setUnderline(true);
        m_label->setFont(font);
        // The underline goes back onto whatever font the label has at that moment, so a new family
        // or size is kept. The label is also the context object, so the connection ends with it.
        connect(&kit::theme(), &kit::Theme::changed, m_label, [label = m_label] {
            QFont f = label->font();
            f.setUnderline(true);
            label->setFont(f);
        });
    }
    // The label covers the whole widget; letting the mouse through makes the release arrive at
    // mouseReleaseEvent below.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkText::setText(const QString& text)
{
    m_label->setText(text);
    // The fixed size policy ties the widget to its size hint. The cached hint has to be dropped
    // and the parent layout told, or a longer text would be cut off.
    layout()->invalidate();
    updateGeometry();
}

QString LinkText::text() const
{
    return m_label->text();
}

void LinkText::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release and only inside the widget, so dragging off the link before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

// --- AccountField ---

AccountField::AccountField(const QString& leadingGlyph, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumHeight(50);
    if (!leadingGlyph.isEmpty()) {
        m_edit->addAction(glyphIcon(leadingGlyph, 18, kit::theme().color(kit::ColorToken::FieldIcon)),
                          QLineEdit::LeadingPosition);
    }
    // The edit takes the mouse presses itself; the filter is how this widget sees them.
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);
    m_error = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::ErrorText}, this);
    m_error->setObjectName(QStringLiteral("FieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    // Typing one character changes the text and moves the cursor, so touched can come twice for
    // one key. Text set by code raises it too. Receivers have to cope with repeats.
    connect(m_edit, &QLineEdit::textChanged, this, &AccountField::touched);
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, &AccountField::touched);
    connect(m_edit, &QLineEdit::returnPressed, this, &AccountField::submitted);
}

void AccountField::setError(const std::optional<QString>& error)
{
    // Without an error the old text stays in the hidden label, which is why error() goes by the
    // label's hidden state and not by its text.
    if (error) {
        m_error->setText(*error);
    }
    m_error->setVisible(error.has_value());
    kit::setFieldError(m_edit, error.has_value());
}

std::optional<QString> AccountField::error() const
{
    // isHidden looks at the label's own flag, so an error set before the form is on screen is
    // already reported.
    if (m_error->isHidden()) {
        return std::nullopt;
    }
    return m_error->text();
}

void AccountField::enableEye()
{
    // A second call would otherwise add a second eye.
    if (m_eye) {
        return;
    }
    m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("EyeAction"));
    connect(m_eye, &QAction::triggered, this, &AccountField::eyeClicked);
    // The action was added with an empty icon; applying the current state again gives it the right
    // glyph and leaves the echo mode as it is.
    setObscured(isObscured());
}

void AccountField::setObscured(bool obscured)
{
    // The echo mode is the only store of this state, so setObscured works before enableEye as
    // well. The glyph shows what a click will do: an open eye while the text is hidden.
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        m_eye->setIcon(glyphIcon(obscured ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 18,
                                 kit::theme().color(kit::ColorToken::FieldIcon)));
    }
}

void AccountField::setMark(Mark mark)
{
    if (mark == m_mark) {
        return;
    }
    m_mark = mark;
    // The old action is taken out and deleted before a new one is added, so at most one mark sits
    // in the field. The pointer is cleared because Mark::None returns without setting it again.
    if (m_markAction) {
        m_edit->removeAction(m_markAction);
        delete m_markAction;
        m_markAction = nullptr;
    }
    if (mark == Mark::None) {
        return;
    }
    const bool match = mark == Mark::Match;
    m_markAction = m_edit->addAction(
        glyphIcon(match ? QStringLiteral("check_circle") : QStringLiteral("error"), 18,
                  match ? QColor::fromRgba(kit::palette::kGreen) : kit::theme().color(kit::ColorToken::ErrorText)),
        QLineEdit::TrailingPosition);
    m_markAction->setObjectName(match ? QStringLiteral("MatchMark") : QStringLiteral("MismatchMark"));
}

bool AccountField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress) {
        // The first click into the field counts as a touch even when the cursor stays where it was.
        emit touched();
    }
    // The press is only observed: the base class does not consume it, so the edit still places its
    // cursor.
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
