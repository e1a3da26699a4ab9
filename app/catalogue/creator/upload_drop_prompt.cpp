/*
 * Stacks a glyph badge, a heading, a line of text and a browse button, centred in the space given.
 * The owner drives setHovering(), which passes the state to the badge and swaps the heading; a
 * click on the button runs the callback given at construction. Texts are set in retranslate(),
 * which therefore runs at the end of construction, on a hover change and on a language change.
 */
#include "catalogue/creator/upload_drop_prompt.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "kit/widgets/animation.h"
#include "kit/widgets/text_label.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::catalogue {

namespace {

// 48 x 48 at rest; drawn in a 56 x 56 box so the 110 % circle fits.
class PromptBadge : public QWidget {
public:
    explicit PromptBadge(QWidget* parent) : QWidget(parent), m_scale(1.0)
    {
        setFixedSize(56, 56);
        // The animation only changes a number; each step has to ask for a repaint to become
        // visible.
        connect(&m_scale, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // Colours and glyph switch at once while the size glides to its target, so a repaint is
    // requested here without waiting for the first animation step.
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        m_scale.animateTo(hovering ? 1.1 : 1.0, kit::durations::kHover);
        update();
    }
    [[nodiscard]] double scale() const { return m_scale.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The circle grows from the middle of the box: at scale 1.1 it is 52.8 wide, which leaves
        // 1.6 on each side of the 56 box.
        const double d = 48 * m_scale.value();
        const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(m_hovering ? kit::palette::kGrey2A : kit::palette::kGrey1F));
        painter.drawEllipse(circle);
        // The glyph grows with the circle but in whole sizes, as the cast cuts the fraction: 24 at
        // rest, 26 (from 26.4) at full scale.
        painter.setFont(kit::iconFont(static_cast<int>(24 * m_scale.value())));
        painter.setPen(m_hovering ? kit::theme().color(kit::ColorToken::TextPrimary)
                                  : kit::theme().color(kit::ColorToken::TextSecondary));
        painter.drawText(
            circle, Qt::AlignCenter,
            kit::materialIcon(m_hovering ? QStringLiteral("file_download") : QStringLiteral("cloud_upload")));
    }

private:
    bool m_hovering = false;
    kit::Animation m_scale;
};

} // namespace

UploadDropPrompt::UploadDropPrompt(std::function<void()> onBrowse, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the group
    // vertically centred.
    column->addStretch(1);
    m_badge = new PromptBadge(this);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_heading = new kit::TextLabel(kit::TextStyle{16, 600, 0, kit::ColorToken::TextPrimary});
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    column->addSpacing(6);
    m_line = new kit::TextLabel(kit::TextStyle{12, 400, 0, kit::ColorToken::TextSecondary});
    m_line->setAlignment(Qt::AlignCenter);
    column->addWidget(m_line);
    column->addSpacing(14);
    m_browse = kit::makeOutlinedButton(QString());
    m_browse->setFixedHeight(36);
    m_browse->setCursor(Qt::PointingHandCursor);
    m_browse->setObjectName(QStringLiteral("BrowseFilesButton"));
    // The callback is moved into the connection, so it lives as long as the connection does. An
    // empty callback is allowed and makes the click do nothing.
    connect(m_browse, &QPushButton::clicked, this, [onBrowse = std::move(onBrowse)] {
        if (onBrowse) {
            onBrowse();
        }
    });
    column->addWidget(m_browse, 0, Qt::AlignHCenter);
    column->addStretch(1);
    retranslate();
}

void UploadDropPrompt::setHovering(bool hovering)
{
    // A repeated state would only restart the animation and set the same texts again.
    if (hovering == m_hovering) {
        return;
    }
    m_hovering = hovering;
    // m_badge is declared as a plain QWidget because PromptBadge is local to this source file; the
    // cast holds as long as the constructor puts a PromptBadge there.
    static_cast<PromptBadge*>(m_badge)->setHovering(hovering);
    retranslate();
}

double UploadDropPrompt::badgeScale() const
{
    return static_cast<PromptBadge*>(m_badge)->scale();
}

void UploadDropPrompt::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_heading->setText(texts.text(m_hovering ? creator_texts::kPromptHeadingHovering : creator_texts::kPromptHeading));
    m_line->setText(texts.text(creator_texts::kPromptLine).arg(CreatorPageController::kMaxItems));
    m_browse->setText(texts.text(creator_texts::kBrowse));
    // Measured after the text is set, since its length depends on the language. The 48 leaves 24
    // on each side: a text 100 wide gives a button of 148.
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(m_browse->text()) + 48);
}

void UploadDropPrompt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
