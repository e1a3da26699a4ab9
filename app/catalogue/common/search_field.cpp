/*
 * Keeps a line edit, a shared text object and the glyphs around the input in step. A typed edit
 * goes from the line edit to the controller, whose changed signal comes back to
 * onControllerChanged to update the clear glyph, and then the page's callback runs. Text set on
 * the controller by a page travels the other way into the line edit without calling the callback,
 * since QLineEdit::setText does not emit textEdited. The loading observable drives the search
 * glyph and spinner, while settings and theme changes restyle the input.
 */
#include "catalogue/common/search_field.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/text_label.h"
#include "services/settings/settings_controller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProxyStyle>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace app::catalogue {

using kit::palette::withOpacity;

void SearchTextController::setText(const QString& text)
{
    // Setting the same text again is silent, so changed() always means a real change and updates
    // passed between field and controller come to rest.
    if (text == m_text) {
        return;
    }
    m_text = text;
    emit changed();
}

namespace {

// Hides the stock text cursor (drawn in the text colour) so the field can draw its own.
class NoCursorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A line edit whose blinking cursor is the accent colour while the text stays white.
class AccentCursorLineEdit : public QLineEdit {
public:
    explicit AccentCursorLineEdit(QWidget* parent) : QLineEdit(parent)
    {
        // One style for every field, made on first use and kept for the run (a widget does not own its style).
        static auto* style = new NoCursorStyle();
        setStyle(style);
        // The flash time is a full on-and-off cycle, so one phase is half of it: 1000 ms gives a
        // toggle every 500 ms. A flash time of 0 means a steady cursor; the interval is then held
        // at 1, but restartBlink does not start the timer.
        m_blink.setInterval(std::max(1, QApplication::cursorFlashTime() / 2));
        connect(&m_blink, &QTimer::timeout, this, [this] {
            m_on = !m_on;
            update();
        });
        // Moving the cursor or typing lights it at once, so it is not lost in an off phase while
        // the user works.
        connect(this, &QLineEdit::cursorPositionChanged, this, &AccentCursorLineEdit::restartBlink);
        connect(this, &QLineEdit::textEdited, this, &AccentCursorLineEdit::restartBlink);
    }

    void setCursorColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    [[nodiscard]] QColor cursorColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        // The base class has already painted the text, so the cursor goes on top. A selection
        // hides it, as do lost focus and the off phase.
        if (!hasFocus() || !m_on || hasSelectedText()) {
            return;
        }
        const QRect at = cursorRect();
        QPainter painter(this);
        painter.fillRect(QRect(at.center().x(), at.top(), 1, at.height()), m_color);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        restartBlink();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The phase may stop at off here; restartBlink turns it on again at the next focus.
        m_blink.stop();
        update();
    }

private:
    void restartBlink()
    {
        m_on = true;
        if (QApplication::cursorFlashTime() > 0) {
            // Starting a running timer begins its interval anew, so the cursor stays lit for a
            // full phase after the last key.
            m_blink.start();
        }
        update();
    }

    QTimer m_blink;
    QColor m_color;
    bool m_on = true;
};

class ClearGlyph : public QLabel {
public:
    ClearGlyph(std::function<void()> tap, QWidget* parent) : QLabel(parent), m_tap(std::move(tap))
    {
        setText(kit::materialIcon(QStringLiteral("close")));
        setFont(kit::iconFont(16));
        setFixedSize(20, 20);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        kit::setTextColor(this, kit::theme().color(kit::ColorToken::TextSecondary));
        setObjectName(QStringLiteral("SearchFieldClear"));
    }

protected:
    // Accepting the press makes this label the receiver of the matching release and keeps the
    // press from the field behind it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }

private:
    std::function<void()> m_tap;
};
} // namespace

// Without a loading observable the field points at its own m_noLoading, which stays false, so
// m_loading is never null and the code below needs no check.
SearchField::SearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                         SearchTextController* controller, const kit::Observable<bool>* loading, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_controller(controller),
      m_loading(loading ? loading : &m_noLoading)
{
    setObjectName(QStringLiteral("SearchField"));
    setFixedHeight(40);
    if (!m_controller) {
        // This controller has no parent, so the destructor deletes it, guided by m_ownsController.
        m_controller = new SearchTextController();
        m_ownsController = true;
    }
    // Must match the starting text, because onControllerChanged touches the clear glyph only when
    // this flag changes.
    m_hasText = !m_controller->text().isEmpty();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(0);
    // Glyph and spinner lie on top of each other in one 16-pixel box, so swapping them does not
    // shift the input.
    auto* leading = new QWidget(this);
    leading->setFixedSize(16, 16);
    auto* glyph = new QLabel(kit::materialIcon(QStringLiteral("search")), leading);
    glyph->setFont(kit::iconFont(16));
    glyph->setGeometry(0, 0, 16, 16);
    glyph->setAlignment(Qt::AlignCenter);
    kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextSecondary));
    m_searchGlyph = glyph;
    m_spinner = new kit::Spinner(leading);
    m_spinner->setGeometry(0, 0, 16, 16);
    m_spinner->setStrokeWidth(2);
    m_spinner->setColor(kit::theme().color(kit::ColorToken::TextSecondary));
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    m_input = new AccentCursorLineEdit(this);
    m_input->setObjectName(QStringLiteral("SearchFieldInput"));
    m_input->setFrame(false);
    m_input->setPlaceholderText(hint);
    m_input->setText(m_controller->text());
    row->addWidget(m_input, 1);
    m_clear = new ClearGlyph(
        [this] {
            // The input and the controller are both emptied before the page hears about it, so the
            // callback sees them agree. The direct call to onControllerChanged hides the glyph
            // when the controller is gone; otherwise the signal has already done so and the call
            // returns early.
            m_input->clear();
            if (m_controller) {
                m_controller->clear();
            }
            onControllerChanged();
            if (m_onChanged) {
                m_onChanged(QString());
            }
        },
        this);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_clear->setVisible(m_hasText);

    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_controller) {
            m_controller->setText(text);
        } else {
            // With the controller gone no changed signal will come, so the clear glyph is updated
            // directly.
            onControllerChanged();
        }
        if (m_onChanged) {
            m_onChanged(text);
        }
    });
    connect(m_controller, &SearchTextController::changed, this, &SearchField::onControllerChanged);
    connect(m_loading, &kit::ObservableSignal::changed, this, &SearchField::updateLeading);
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this,
            &SearchField::applyStyle);
    connect(&kit::theme(), &kit::Theme::changed, this, &SearchField::applyStyle);
    applyStyle();
    updateLeading();
}

SearchField::~SearchField()
{
    if (m_ownsController) {
        // If the controller has already been destroyed the QPointer gives null, and deleting null
        // does nothing.
        delete m_controller.data();
    }
}

void SearchField::setHeaderWidth(int width)
{
    // The smaller value keeps the minimum from passing the maximum: a width of 300 allows 160 to
    // 300, while a width of 120 fixes the field at 120.
    setMinimumWidth(std::min(width, kMinHeaderWidth));
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
}

QSize SearchField::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // A maximum set by setHeaderWidth doubles as the preferred width. Without one, the maximum is
    // Qt's QWIDGETSIZE_MAX and the layout's own hint stands.
    if (maximumWidth() < QWIDGETSIZE_MAX) {
        hint.setWidth(maximumWidth());
    }
    return hint;
}

void SearchField::setHint(const QString& hint)
{
    m_input->setPlaceholderText(hint);
}

bool SearchField::showsSpinner() const
{
    // isHidden reads the spinner's own flag, so the answer is right even while the window is not
    // on screen.
    return !m_spinner->isHidden();
}

void SearchField::onControllerChanged()
{
    // When the edit came from typing the texts already match. Setting the text again would throw
    // the cursor to the end, for example after inserting the r that turns "cat" into "cart".
    if (m_controller && m_input->text() != m_controller->text()) {
        m_input->setText(m_controller->text());
    }
    const bool hasText = !m_input->text().isEmpty();
    if (hasText == m_hasText) {
        return;
    }
    m_hasText = hasText;
    m_clear->setVisible(hasText);
}

void SearchField::updateLeading()
{
    const bool loading = m_loading->value();
    m_spinner->setVisible(loading);
    m_searchGlyph->setVisible(!loading);
}

void SearchField::applyStyle()
{
    const QColor accent = services::SettingsController::instance().accentColor();
    m_input->setFont(kit::theme().font(13));
    // Set on the input itself so the window's stock field style (fill, border, padding) does not apply here.
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: white; "
                       "selection-background-color: %1; }")
            .arg(withOpacity(accent, 0.4).name(QColor::HexArgb)));
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, kit::theme().color(kit::ColorToken::TextTertiary));
    m_input->setPalette(palette);
    // The cast holds because the constructor creates m_input as an AccentCursorLineEdit and
    // nothing replaces it.
    static_cast<AccentCursorLineEdit*>(m_input)->setCursorColor(accent);
    update();
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey12));
    // The half-pixel inset puts the 1-pixel outline on whole pixels, and a radius of 20 rounds the
    // ends of the 40-pixel field fully.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

} // namespace app::catalogue
