/*
 * Builds the help page and keeps it current. A help controller created by the page is handed by
 * reference to the contact options and the suggestion form, so both work on the same state. The
 * constructor creates the widgets and then calls rebuild(), which fills in the texts; a
 * LanguageChange event runs rebuild() again. The close button and the option list also depend on
 * where the page sits and who is signed in, so both are refreshed when the page is shown, and the
 * list again when the user changes.
 */
#include "frame/help/help_page.h"

#include "frame/help/contact_option_list.h"
#include "frame/help/suggestion_form.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"
#include "services/accounts/auth_service.h"
#include "services/app/help_controller.h"
#include "ui/full_window_screen.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/route_navigation.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::frame {

namespace {
using services::LocalizedText;

constexpr LocalizedText kTitle{"Help & Suggestions", "Ajuda e Sugestões", "Ayuda y Sugerencias"};
// The Portuguese text is two adjacent literals that join into one; a comma between them would give
// the table a fourth text.
constexpr LocalizedText kSubtitle{
    "Find answers to common questions or share your ideas to help us build a better experience.",
    "Encontre respostas para as perguntas mais comuns ou compartilhe suas ideias para nos ajudar a construir uma "
    "experiência melhor.",
    "Encuentre respuestas a preguntas comunes o comparta sus ideas para ayudarnos a crear una experiencia mejor."};
constexpr LocalizedText kCaption{"Send Suggestion", "Enviar Sugestão", "Enviar Sugerencia"};
constexpr LocalizedText kTipsTitle{"Tips for faster support", "Dicas para um suporte mais rápido",
                                   "Consejos para un soporte más rápido"};
constexpr LocalizedText kTipOne{
    "• Remember to attach screenshots or videos to the email that will be opened.",
    "• Lembre-se de anexar prints ou vídeos no email que será aberto.",
    "• Recuerde adjuntar capturas de pantalla o videos al correo electrónico que se abrirá."};
constexpr LocalizedText kTipTwo{"• If it's a bug, describe the step-by-step of how it happens.",
                                "• Se for um erro, descreva o passo a passo de como ele acontece.",
                                "• Si es un error, describa paso a paso cómo sucede."};

// A box with a fill, a 1 px #1F1F1F border and rounded corners.
class Box : public QWidget {
public:
    Box(QRgb fill, double radius, bool border, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_radius(radius), m_border(border)
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border ? QPen(kit::theme().color(kit::ColorToken::Border), 1.0) : QPen(Qt::NoPen));
        // fromRgba() keeps the alpha part of the fill; the plain QColor(QRgb) constructor would
        // ignore it.
        painter.setBrush(QColor::fromRgba(m_fill));
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres, so the line stays
        // crisp and inside the widget: a width of 100 gives a path from 0.5 to 99.5 and a stroke
        // from 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QRgb m_fill;
    double m_radius;
    bool m_border;
};
} // namespace

HelpPage::HelpPage(QWidget* parent) : QWidget(parent), m_controller(new services::HelpController(this))
{
    setObjectName(QStringLiteral("HelpPage"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_close = new QToolButton();
    m_close->setObjectName(QStringLiteral("HelpCloseButton"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFont(kit::iconFont(24));
    m_close->setText(kit::materialIcon(QStringLiteral("close")));
    // A 48 px square with the 24 px corner radius of the style sheet gives a round hover area;
    // change the two together.
    m_close->setFixedSize(48, 48);
    m_close->setStyleSheet(
        QStringLiteral(
            "QToolButton { border: none; border-radius: 24px; background: transparent; padding: 0px; color: %1; }"
            "QToolButton:hover { background: rgba(255, 255, 255, 20); }")
            .arg(kit::theme().color(kit::ColorToken::TextSecondary).name()));
    // An explicit hide() keeps the button hidden when its parent is shown; showEvent() decides
    // whether it appears.
    m_close->hide();
    m_header = new PageHeader({.title = QString(), .subtitle = QString(), .trailing = m_close}, this);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(32);
    m_options = new ContactOptionList(*m_controller, content);
    column->addWidget(m_options);
    column->addSpacing(48);
    m_caption = new kit::TextLabel(kit::TextStyle{10, 600, 1.2, kit::ColorToken::TextTertiary}, content);
    m_caption->setObjectName(QStringLiteral("HelpSuggestionCaption"));
    column->addWidget(m_caption);
    column->addSpacing(16);

    auto* tips = new Box(kit::palette::kGrey1A, 12, true, content);
    tips->setObjectName(QStringLiteral("HelpTips"));
    auto* tipsRow = new QHBoxLayout(tips);
    tipsRow->setContentsMargins(16, 16, 16, 16);
    tipsRow->setSpacing(16);
    auto* glyphBox = new Box(kit::palette::kGrey0A, 8, false, tips);
    auto* glyphLayout = new QVBoxLayout(glyphBox);
    glyphLayout->setContentsMargins(8, 8, 8, 8);
    auto* glyph = new QLabel(kit::materialIcon(QStringLiteral("lightbulb_outline")), glyphBox);
    glyph->setFont(kit::iconFont(18));
    glyph->setFixedSize(18, 18);
    kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextSecondary));
    glyphLayout->addWidget(glyph);
    // Aligned to the top, the box keeps its own size of 8 + 18 + 8 = 34 px instead of stretching
    // to the height of the tips beside it.
    tipsRow->addWidget(glyphBox, 0, Qt::AlignTop);
    auto* tipTexts = new QVBoxLayout();
    tipTexts->setSpacing(0);
    m_tipsTitle = new kit::TextLabel(kit::TextStyle{13, 600, 0.0, kit::ColorToken::TextPrimary}, tips);
    tipTexts->addWidget(m_tipsTitle);
    tipTexts->addSpacing(4);
    m_tipOne = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary, 1.5}, tips);
    m_tipTwo = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary, 1.5}, tips);
    for (kit::TextLabel* tip : {m_tipOne, m_tipTwo}) {
        tip->setWordWrap(true);
        tipTexts->addWidget(tip);
    }
    tipsRow->addLayout(tipTexts, 1);
    column->addWidget(tips);
    column->addSpacing(24);
    m_form = new SuggestionForm(*m_controller, content);
    column->addWidget(m_form);
    // The stretch takes the spare height, so the sections stay together at the top of a tall
    // window.
    column->addStretch(1);

    auto* body = new PageScrollBody(content, QMargins(40, 0, 40, 40), this);
    body->setObjectName(QStringLiteral("HelpScrollBody"));
    makeTransparent(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(body, 1);

    connect(m_close, &QToolButton::clicked, this, &HelpPage::close);
    // The options depend on the signed-in state: read again on the next build.
    connect(&services::AuthService::instance(), &services::AuthService::currentUserChanged, this, [this] {
        // A hidden page skips the reload, since showEvent() reads the options again anyway.
        if (isVisible()) {
            m_options->reload();
        }
    });
    // Comes last because rebuild() writes to the widgets created above.
    rebuild();
}

bool HelpPage::canClose() const
{
    return isOnPoppableRoute(this);
}

void HelpPage::close()
{
    // popRoute() takes whatever route is on top, so the page must itself be there: without the
    // second check a page covered by another route would close that one instead of its own.
    if (canClose() && isOnTopRoute(this)) {
        popRoute(this);
    }
}

void HelpPage::rebuild()
{
    const auto texts = viewLocalizations(this);
    m_header->setTitle(texts.text(kTitle));
    m_header->setSubtitle(texts.text(kSubtitle));
    m_caption->setText(texts.text(kCaption));
    m_tipsTitle->setText(texts.text(kTipsTitle));
    m_tipOne->setText(texts.text(kTipOne));
    m_tipTwo->setText(texts.text(kTipTwo));
    m_options->reload();
    // SuggestionForm does not listen for language changes itself, so this call is what brings it
    // the new language.
    m_form->retranslate();
}

void HelpPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        rebuild();
    }
}

void HelpPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whether the route can be popped depends on the page's place in the route stack, which may
    // not be settled in the constructor, so the button is decided again on each show.
    m_close->setVisible(canClose());
    m_options->reload();
}

} // namespace app::frame
