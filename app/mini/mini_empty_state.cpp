/*
 * Builds the placeholder column of the mini window: a picture box, a title, a help text and a
 * button, centred vertically between two stretches. The box and the button are private widgets
 * that paint themselves from the kit's palette, fonts and theme. The constructor creates the
 * children without texts and then calls retranslate(), which fills them in; a language change runs
 * the same method again. A click on the button runs the function handed to the constructor.
 */
#include "mini/mini_empty_state.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "mini/mini_texts.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace app::catalogue {

namespace {
// The 16:9 box with the glyph.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The layout asks heightForWidth() only when the policy carries this flag; the override of
        // hasHeightForWidth() answers the same question for direct callers.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Multiplying before dividing keeps the integer result close: 292 * 9 / 16 gives 164, while 9
    // / 16 first would give 0.
    [[nodiscard]] int heightForWidth(int width) const override { return width * 9 / 16; }
    [[nodiscard]] QSize sizeHint() const override { return {292, heightForWidth(292)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kit::palette::kGrey1A));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setFont(kit::iconFont(32));
        painter.setPen(kit::theme().color(kit::ColorToken::TextTertiary));
        painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(QStringLiteral("wallpaper")));
    }
};

// 42 px high, a 1 px #333333 outline with 8 px corners, a glyph and the label in grey.
class OutlinedGlyphButton : public QAbstractButton {
public:
    explicit OutlinedGlyphButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedHeight(42);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the button when the pointer enters or leaves; the paint code reads
        // underMouse() and has no hover state of its own.
        setAttribute(Qt::WA_Hover);
        connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    }
    [[nodiscard]] QSize sizeHint() const override { return {292, 42}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const kit::Theme& theme = kit::theme();
        painter.setPen(QPen(theme.color(kit::ColorToken::Outline), 1.0));
        painter.setBrush(underMouse() ? kit::palette::withOpacity(kit::palette::kWhite, 0.04)
                                      : kit::palette::withOpacity(kit::palette::kWhite, 0.0));
        // The half-pixel inset puts the 1 px pen's centre in the middle of the edge pixels, so the
        // straight sides stay sharp under antialiasing and are not cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QFont font = theme.font(13, 600);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        constexpr int glyph = 16;
        constexpr int gap = 8;
        // Centres glyph, gap and label as one group. In a 292 px button with a 100 px label, left
        // is (292 - 16 - 8 - 100) / 2 = 84 and the label starts at 108.
        const int left = (width() - glyph - gap - textWidth) / 2;
        const QColor ink =
            underMouse() ? theme.color(kit::ColorToken::TextPrimary) : theme.color(kit::ColorToken::TextSecondary);
        painter.setPen(ink);
        painter.setFont(kit::iconFont(glyph));
        painter.drawText(QRect(left, 0, glyph, height()), Qt::AlignCenter,
                         kit::materialIcon(QStringLiteral("photo_library")));
        painter.setFont(font);
        painter.drawText(QRect(left + glyph + gap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }
};
} // namespace

MiniEmptyState::MiniEmptyState(std::function<void()> openLibrary, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MiniEmptyState"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new PictureBox(this));
    column->addSpacing(24);
    m_title = new kit::TextLabel(kit::TextStyle{16, 700, 0.0, kit::ColorToken::TextPrimary}, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_text = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary}, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addSpacing(24);
    m_button = new OutlinedGlyphButton(this);
    m_button->setObjectName(QStringLiteral("MiniOpenLibraryButton"));
    column->addWidget(m_button);
    column->addStretch(1);
    // The function is moved into the connection, which keeps it as long as the connection lasts.
    // An empty function is allowed and makes a click do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(openLibrary)] {
        if (action) {
            action();
        }
    });
    // Must come after both labels and the button exist, since retranslate() uses their pointers
    // unchecked.
    retranslate();
}

// Replaces the texts in the existing widgets, so pointers obtained through the accessors stay
// valid across a language change.
void MiniEmptyState::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_title->setText(texts.text(mini_texts::kEmptyTitle));
    m_text->setText(texts.text(mini_texts::kEmptyText));
    m_button->setText(texts.text(mini_texts::kOpenLibrary));
    m_button->update();
}

void MiniEmptyState::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
