/*
 * Builds four display widgets of the sign-up wizard: a segmented progress bar, a list of rules, a
 * summary card and a closing panel. Each constructor creates its children, mostly with empty text,
 * and the owner then pushes strings and states in through the setters. Nothing here reacts to a
 * click: the owner connects the links and buttons it gets from the accessors. Except for the rule
 * list, the widgets paint their own shapes in paintEvent, beneath their child labels, so the
 * layout margins must leave room for what is painted.
 */
#include "frame/accounts/register_wizard_parts.h"

#include "frame/accounts/account_screen_parts.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"
#include "ui/account_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace app::frame {

namespace {
constexpr std::chrono::milliseconds kSegmentChange{300};
// Shared by the layout margin and paintEvent, so the bar and the space kept for it change
// together.
constexpr int kSegmentHeight = 4;
constexpr int kSegmentGap = 6;

QEasingCurve stepCurve()
{
    return kit::curves::cubic(0.645, 0.045, 0.355, 1.0);
}
} // namespace

// --- StepProgressHeader ---

StepProgressHeader::StepProgressHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StepProgressHeader"));
    for (int i = 0; i < 4; ++i) {
        // The first segment starts full, so the header already shows step 0 correctly before any
        // setStep() call and without an animation.
        auto* segment = new kit::Animation(i == 0 ? 1.0 : 0.0, this);
        // The segments are not widgets, only animated values, so each change has to repaint the
        // header. The qOverload picks the update() without arguments.
        connect(segment, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
        m_segments.append(segment);
    }
    auto* column = new QVBoxLayout(this);
    // Keeps the top 4 + 20 = 24 pixels free of labels: paintEvent draws the bar in the first 4,
    // and 20 remain as the gap above the title.
    column->setContentsMargins(0, kSegmentHeight + 20, 0, 0);
    column->setSpacing(4);
    m_title = new kit::TextLabel(kit::TextStyle{20, 700, -0.3, kit::ColorToken::TextPrimary}, this);
    m_title->setObjectName(QStringLiteral("StepTitle"));
    column->addWidget(m_title);
    m_stepLine = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextTertiary}, this);
    m_stepLine->setObjectName(QStringLiteral("StepLine"));
    column->addWidget(m_stepLine);
    // The accent is read from the theme while painting, so a repaint is all a theme change needs.
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

// Takes a step from 0 to 3 and does not clamp it. Step 2 sends segments 0, 1 and 2 to 1.0 and
// segment 3 to 0.0, and the line reads "Passo 3 de 4". Going back to step 1 empties segment 2 with
// the same animation.
void StepProgressHeader::setStep(int step, const QString& title)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments[i]->animateTo(i <= step ? 1.0 : 0.0, kSegmentChange, stepCurve());
    }
    m_title->setText(title);
    m_stepLine->setText(QStringLiteral("Passo ") + QString::number(step + 1) + QStringLiteral(" de 4"));
}

QColor StepProgressHeader::segmentColor(int index) const
{
    // The segment's current value is the share of accent in the mix, so a running animation passes
    // through the colours between grey and accent. An index outside the list finds a null pointer
    // and counts as 0.0.
    return kit::mixColor(QColor::fromRgba(kit::palette::kGrey26), kit::theme().color(kit::ColorToken::Accent),
                         m_segments.value(index) ? m_segments[index]->value() : 0.0);
}

void StepProgressHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Four segments share what three gaps leave. At 418 pixels wide, (418 - 18) / 4 = 100, so they
    // start at 0, 106, 212 and 318 and the last ends exactly at 418. The division is in doubles,
    // so no remainder is lost at the right edge.
    const double width = (this->width() - 3.0 * kSegmentGap) / 4.0;
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(segmentColor(i));
        painter.drawRoundedRect(QRectF(i * (width + kSegmentGap), 0, width, kSegmentHeight), 2, 2);
    }
}

// --- PasswordRuleList ---

PasswordRuleList::PasswordRuleList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PasswordRuleList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    // Fills three parallel lists, in which one index stands for the same rule's mark, text and
    // state.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        auto* glyph = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary}, this);
        glyph->setFont(kit::iconFont(14));
        // A fixed square keeps the texts aligned whichever mark is shown.
        glyph->setFixedSize(14, 14);
        row->addWidget(glyph);
        auto* text = new kit::TextLabel(kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary}, this);
        text->setObjectName(QStringLiteral("PasswordRule_%1").arg(i));
        row->addWidget(text, 1);
        column->addLayout(row);
        m_glyphs.append(glyph);
        m_texts.append(text);
        // Lets isMet() answer false before the first setRules().
        m_met.append(false);
    }
}

void PasswordRuleList::setRules(const QList<QPair<QString, bool>>& rules)
{
    const QColor green = QColor::fromRgba(kit::palette::kLightGreen);
    // Stops at the shorter list: a fourth rule is ignored, and with only two rules the third row
    // keeps its earlier text and state.
    for (int i = 0; i < rules.size() && i < m_texts.size(); ++i) {
        const bool met = rules[i].second;
        m_met[i] = met;
        m_texts[i]->setText(rules[i].first);
        // The cast gives both branches a common type, since a plain QColor and std::nullopt have
        // none.
        m_texts[i]->setColorOverride(met ? std::optional<QColor>(green) : std::nullopt);
        m_glyphs[i]->setText(
            kit::materialIcon(met ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked")));
        m_glyphs[i]->setColorOverride(met ? std::optional<QColor>(green) : std::nullopt);
        m_glyphs[i]->setFont(kit::iconFont(14));
    }
}

// --- ReviewSummaryCard ---

ReviewSummaryCard::ReviewSummaryCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReviewSummaryCard"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    const kit::TextStyle label{11, 600, 1.0, kit::ColorToken::TextSecondary};
    const kit::TextStyle value{14, 500, 0.0, kit::ColorToken::TextPrimary};
    const kit::TextStyle link{12, 600, 0.0, kit::ColorToken::Accent};
    m_nameLabel = new kit::TextLabel(label, this);
    m_name = new kit::TextLabel(value, this);
    m_name->setObjectName(QStringLiteral("ReviewName"));
    m_editName = new LinkText(QString(), link, false, this);
    m_editName->setObjectName(QStringLiteral("EditNameLink"));
    m_emailLabel = new kit::TextLabel(label, this);
    m_email = new kit::TextLabel(value, this);
    m_email->setObjectName(QStringLiteral("ReviewEmail"));
    m_editEmail = new LinkText(QString(), link, false, this);
    m_editEmail->setObjectName(QStringLiteral("EditEmailLink"));
    for (kit::TextLabel* v : {m_name, m_email}) {
        // Ignoring the width hint stops a long name or address from widening the card; the value
        // gets the width the column has left.
        v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_name, 1, 0);
    // Spans the label row and the value row, so the link is centred against both together.
    grid->addWidget(m_editName, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Row 2 holds no widget; it is the space in which paintEvent draws the separator.
    grid->setRowMinimumHeight(2, 25);
    grid->addWidget(m_emailLabel, 3, 0);
    grid->addWidget(m_email, 4, 0);
    grid->addWidget(m_editEmail, 3, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
}

void ReviewSummaryCard::setTexts(const QString& nameLabel, const QString& emailLabel, const QString& edit)
{
    m_nameLabel->setText(nameLabel);
    m_emailLabel->setText(emailLabel);
    m_editName->setText(edit);
    m_editEmail->setText(edit);
}

// Copies the values into the labels once, so the caller must call again after the form changes.
void ReviewSummaryCard::setValues(const QString& name, const QString& email)
{
    m_name->setText(name);
    m_email->setText(email);
}

void ReviewSummaryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the widget; on the bare
    // edge, half of it would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The thin line between the two rows.
    const int y = m_email->parentWidget() ? (m_name->geometry().bottom() + m_emailLabel->geometry().top()) / 2 : 0;
    // Follows the labels' current geometry. If the name ends at pixel 47, the 25-pixel gap puts
    // the next label at 73, and (47 + 73) / 2 = 60 leaves 12 free rows on each side of the line.
    painter.drawLine(QPointF(16, y + 0.5), QPointF(width() - 16, y + 0.5));
}

// --- VerifyEmailPanel ---

VerifyEmailPanel::VerifyEmailPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VerifyEmailPanel"));
    setMaximumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 40, 32, 32);
    column->setSpacing(0);
    column->addWidget(new AccentBadge(QStringLiteral("mark_email_unread"), 72, true, this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_title = new kit::TextLabel(kit::TextStyle{22, 700, -0.3, kit::ColorToken::TextPrimary}, this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addSpacing(12);
    m_text = new kit::TextLabel(kit::TextStyle{14, 400, 0.0, kit::ColorToken::TextSecondary}, this);
    m_text->setAlignment(Qt::AlignCenter);
    // Needed because the panel's width is capped; a long text grows downwards instead.
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addSpacing(32);
    m_back = new AccountButton(QString(), {.kind = AccountButton::Kind::White, .height = 48}, this);
    m_back->setObjectName(QStringLiteral("BackToLoginButton"));
    column->addWidget(m_back);
    column->addSpacing(12);
    m_resend = new AccountButton(QString(),
                                 {.kind = AccountButton::Kind::Outlined,
                                  .height = 48,
                                  .ringColor = kit::theme().color(kit::ColorToken::TextPrimary),
                                  .label = kit::TextStyle{14, 600, 0.5, kit::ColorToken::TextPrimary}},
                                 this);
    m_resend->setObjectName(QStringLiteral("VerifyResendButton"));
    column->addWidget(m_resend);
}

void VerifyEmailPanel::setTexts(const QString& title, const QString& text, const QString& back, const QString& resend)
{
    m_title->setText(title);
    m_text->setText(text);
    m_back->setText(back);
    m_resend->setText(resend);
}

// Disabling the button blocks a second request while one is running. The caller must pass false
// when the request ends, on failure too, or the button stays disabled.
void VerifyEmailPanel::setResending(bool resending)
{
    m_resend->setEnabled(!resending);
    m_resend->setBusy(resending);
}

void VerifyEmailPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace app::frame
