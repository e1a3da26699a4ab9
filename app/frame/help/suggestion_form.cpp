/*
 * Shows the suggestion field and its send action and connects both to the help controller. Text
 * flows one way: the stored text is read once when the form is built, and after that each change
 * in the field is written to the controller. A click asks the controller to send, and the
 * controller's sending signal, not the click, swaps the button for the progress box. retranslate()
 * sets texts, colours and sizes together; it runs on a theme change and when the owning page
 * rebuilds its texts.
 */
#include "frame/help/suggestion_form.h"

#include "kit/style/fonts.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/text_label.h"
#include "services/app/help_controller.h"
#include "services/rest/app_config.h"
#include "ui/view_localizations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;

constexpr LocalizedText kHint{"Describe your feature request or suggestion here...",
                              "Descreva sua solicitação de recurso ou suggestion aqui...",
                              "Describa su solicitud de función o sugerencia aquí..."};
// Each text ends in a space because the support address is appended directly to it.
constexpr LocalizedText kNote{"The text above will be sent to ", "O texto acima será enviado para ",
                              "El texto de arriba será enviado a "};
constexpr LocalizedText kSend{"Send Suggestion", "Enviar Sugestão", "Enviar Sugerencia"};
constexpr LocalizedText kOpening{"Opening email client...", "Abrindo cliente de email...",
                                 "Abriendo cliente de correo..."};
constexpr std::chrono::milliseconds kFade{250};

// Writes a colour for a style sheet with its alpha, which QColor::name() leaves out by default.
// Opaque white becomes rgba(255, 255, 255, 255).
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A box of #0F0F0F with a 1 px #1F1F1F border and 12 px corners.
class FieldBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
        painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
        // Inset by half the pen width so that the border is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The sending state's box: white at 10 % with a white 20 % border and 8 px corners.
class SendingBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kit::palette::withOpacity(kit::palette::kWhite, 0.2), 1.0));
        painter.setBrush(kit::palette::withOpacity(kit::palette::kWhite, 0.1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};
} // namespace

SuggestionForm::SuggestionForm(services::HelpController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("SuggestionForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* box = new FieldBox(this);
    // The height is fixed, so a longer text scrolls in the 160 - 2 * 16 = 128 px left inside the
    // margins.
    box->setFixedHeight(160);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 16, 16, 16);
    m_field = new QPlainTextEdit(box);
    m_field->setObjectName(QStringLiteral("SuggestionField"));
    m_field->setFrameShape(QFrame::NoFrame);
    // Set before textChanged is connected below, so restoring the text does not write it back to
    // the controller.
    m_field->setPlainText(controller.suggestionText());
    boxLayout->addWidget(m_field);
    column->addWidget(box);

    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    // Laid out by the label itself (a line height), so the long mail address may break anywhere in a narrow window.
    m_note = new kit::TextLabel(kit::TextStyle{11, 400, 0.5, kit::ColorToken::TextTertiary, 1.3}, this);
    m_note->setObjectName(QStringLiteral("SuggestionNote"));
    m_note->setWordWrap(true);
    row->addWidget(m_note, 1);

    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("SendSuggestionButton"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setLayoutDirection(Qt::RightToLeft); // the glyph after the text
    m_sending = new SendingBox(this);
    m_sending->setObjectName(QStringLiteral("SuggestionSendingBox"));
    auto* sending = new QHBoxLayout(m_sending);
    sending->setContentsMargins(24, 14, 24, 14);
    sending->setSpacing(10);
    sending->addWidget(new kit::ProgressRing(14, 2.0, QColor::fromRgba(kit::palette::kWhite), m_sending));
    m_sendingText = new kit::TextLabel(kit::TextStyle{12, 700, 0.0, kit::ColorToken::TextPrimary}, m_sending);
    sending->addWidget(m_sendingText);
    m_action = new kit::CrossFadeStack(this);
    m_action->setCurrent(m_sending, kit::Transition::Instant);
    // The later call leaves the send button in front, which is the state the form starts in;
    // followSending() changes it from there.
    m_action->setCurrent(m_send, kit::Transition::Instant);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_controller.setSuggestionText(m_field->toPlainText()); });
    // Passes just the form: the text has already reached the controller through the handler above.
    connect(m_send, &QPushButton::clicked, this, [this] { m_controller.sendSuggestion(this); });
    connect(&m_controller, &services::HelpController::isSendingSuggestionChanged, this, &SuggestionForm::followSending);
    // The style sheets, the button font and the drawn icon hold fixed copies of theme values, so a
    // theme change has to build them again.
    connect(&kit::theme(), &kit::Theme::changed, this, &SuggestionForm::retranslate);
    retranslate();
}

void SuggestionForm::retranslate()
{
    const auto texts = viewLocalizations(this);
    const kit::Theme& t = kit::theme();
    m_field->setPlaceholderText(texts.text(kHint));
    m_field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0px; color: %1;"
                       " font-family: \"%2\"; font-size: %3px; }")
            .arg(rgba(t.color(kit::ColorToken::TextPrimary)), kit::textFontFamily())
            .arg(t.textPx(14)));
    // Comes after the style sheet so that this placeholder colour is applied last; starting from
    // the field's own palette leaves the other roles as they were.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, kit::palette::withOpacity(kit::palette::kGrey73, 0.5));
    m_field->setPalette(palette);
    m_note->setText(texts.text(kNote) + services::AppConfig::supportEmail());
    m_send->setText(texts.text(kSend));
    m_send->setIcon(QIcon());
    m_send->setFont(t.font(12, 700, 0.5));
    m_send->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 14px 24px; }")
            .arg(rgba(QColor::fromRgba(kit::palette::kWhite)), rgba(t.color(kit::ColorToken::Window))));
    {
        // The send glyph after the label, drawn in the label's colour.
        const int px = 14;
        // Twice the pixels with a device pixel ratio of 2: the pixmap is 28 x 28, yet the painter
        // works in 14 x 14 units and the glyph stays sharp on dense screens.
        QPixmap glyph(QSize(px, px) * 2);
        glyph.setDevicePixelRatio(2);
        // A new pixmap has undefined contents, so it is cleared before drawing.
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setFont(kit::iconFont(px));
        painter.setPen(t.color(kit::ColorToken::Window));
        painter.drawText(QRect(0, 0, px, px), Qt::AlignCenter, kit::materialIcon(QStringLiteral("send")));
        painter.end();
        m_send->setIcon(QIcon(glyph));
        m_send->setIconSize(QSize(px, px));
    }
    m_sendingText->setText(texts.text(kOpening));
    // Takes the larger width and the larger height of the two states, so the row does not move
    // when they swap: hints of 150 x 44 and 210 x 42 give 210 x 44. The hints depend on the texts,
    // font, padding and icon, so this has to stay at the end.
    m_action->setFixedSize(std::max(m_send->sizeHint().width(), m_sending->sizeHint().width()),
                           std::max(m_send->sizeHint().height(), m_sending->sizeHint().height()));
}

void SuggestionForm::followSending(bool sending)
{
    m_action->setCurrent(sending ? m_sending : static_cast<QWidget*>(m_send), kit::Transition::Animated, kFade);
}

} // namespace app::frame
