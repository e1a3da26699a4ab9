/*
 * Shows what UpdateService knows by building a fresh column of widgets on each change signal
 * instead of editing the old ones. The constructor sets up a lasting host and connects the
 * service's and the theme's signals to rebuild(), which a language change also reaches through
 * changeEvent(). rebuild() reads the service, replaces the column and the pointers into it, and
 * ends in fitColumn(), which page resizes call too. A click on the main button either opens the
 * download link or asks the service for a new check. The buttons and the notes box take their
 * colours from the theme while painting.
 */
#include "frame/update/update_page.h"

#include "frame/update/update_icons.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/app/update_service.h"
#include "services/settings/app_localizations.h"
#include "ui/external_link.h"
#include "ui/full_window_screen.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::frame {
namespace {

using services::LocalizedText;

// Each text holds English, Portuguese and Spanish, in that order.
constexpr LocalizedText kTitleAvailable{"New version available", "Nova versão disponível", "Nueva versión disponible"};
constexpr LocalizedText kTitleUpToDate{"You're up to date!", "Você está atualizado!", "¡Estás al día!"};
// Ends in "v" because the bare version number is appended directly: "Current: v" and "1.4.0" give
// "Current: v1.4.0". The same holds for kNew.
constexpr LocalizedText kCurrent{"Current: v", "Atual: v", "Actual: v"};
constexpr LocalizedText kNew{"New: v", "Nova: v", "Nueva: v"};
constexpr LocalizedText kWhatsNew{"What's new", "O que há de novo", "Novedades"};
constexpr LocalizedText kChecking{"Checking...", "Verificando...", "Buscando..."};
constexpr LocalizedText kDownload{"Download update", "Baixar atualização", "Descargar actualización"};
constexpr LocalizedText kCheck{"Check for updates", "Verificar atualizações", "Buscar actualizaciones"};
constexpr LocalizedText kContinue{"Continue with current version", "Continuar com a versão atual",
                                  "Continuar con la versión actual"};

// Side of the square at the left of the main button, shared by the glyph and the busy ring, so the
// label is laid out the same way in both states.
constexpr int kGlyphPx = 18;

// The release notes' box: #121212, a 1 px border at half strength, 12 px corners.
class NotesBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kit::theme().color(kit::ColorToken::Card));
        painter.setPen(QPen(kit::palette::withOpacity(kit::theme().color(kit::ColorToken::Border), 0.5), 1.0));
        // The half pixel inset puts the middle of the 1 px pen on pixel centres, so the border
        // fills whole pixels and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The quiet text button under the main one.
class ContinueButton : public QAbstractButton {
public:
    ContinueButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
    }
    // 400 is what the column leaves inside its margins at full width: 480 - 40 - 40.
    [[nodiscard]] QSize sizeHint() const override { return {400, 44}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::palette::withOpacity(kit::theme().color(kit::ColorToken::TextTertiary), 0.12));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        painter.setFont(kit::theme().font(14));
        painter.setPen(kit::theme().color(kit::ColorToken::TextTertiary));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // The hover fill depends on underMouse(), so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

} // namespace

// A busy button is disabled for its whole life, so it emits no clicks and paints in the disabled
// colours. The state is fixed here; the page makes a new button when a check begins or ends.
UpdateActionButton::UpdateActionButton(QString glyphName, const QString& text, bool busy, QWidget* parent)
    : QAbstractButton(parent), m_glyphName(std::move(glyphName)), m_busy(busy), m_spin(0.0, this)
{
    setText(text);
    setFixedHeight(52);
    setEnabled(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    if (busy) {
        connect(&m_spin, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
        // One turn lasts a second and starts the next when it finishes. With a duration factor of
        // 0 the chain stops here, because turns without length would follow each other endlessly.
        connect(&m_spin, &kit::Animation::finished, this, [this] {
            if (kit::animationDurationFactor() > 0.0) {
                m_spin.start(0.0, 1.0, std::chrono::milliseconds(1000), kit::curves::linear());
            }
        });
        m_spin.start(0.0, 1.0, std::chrono::milliseconds(1000), kit::curves::linear());
    }
}

void UpdateActionButton::paintEvent(QPaintEvent*)
{
    const kit::Theme& theme = kit::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor fill = enabled ? theme.accent() : theme.color(kit::ColorToken::Card);
    // Pressed is tested before hovered because a pressed button is normally under the mouse as
    // well.
    if (enabled && isDown()) {
        fill = fill.darker(115);
    } else if (enabled && underMouse()) {
        fill = fill.lighter(108);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);

    const QColor ink = enabled ? theme.color(kit::ColorToken::OnAccent) : theme.color(kit::ColorToken::TextTertiary);
    const QFont font = theme.font(16, 700);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    constexpr int gap = 8;
    // Glyph, gap and text are centred as one block. With a 400 px button and a 120 px text, the
    // block is 18 + 8 + 120 = 146 px, so the glyph starts at 127 and the text at 153.
    const int total = kGlyphPx + gap + textWidth;
    const double left = (width() - total) / 2.0;
    const QRectF lead(left, (height() - kGlyphPx) / 2.0, kGlyphPx, kGlyphPx);
    if (m_busy) {
        // White ring of stroke 2 with a gap that turns.
        painter.setPen(QPen(theme.color(kit::ColorToken::TextPrimary), 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // turns the ring clockwise. At a value of 0.25 the start is -1440, a quarter turn.
        const int startAngle = static_cast<int>(-m_spin.value() * 360.0 * 16.0);
        // The 1 px inset is half the stroke, which keeps the ring inside the 18 px square. The arc
        // covers 270 degrees and leaves a gap of 90.
        painter.drawArc(lead.adjusted(1, 1, -1, -1), startAngle, 270 * 16);
    } else {
        painter.setFont(kit::iconFont(kGlyphPx));
        painter.setPen(ink);
        painter.drawText(lead, Qt::AlignCenter, kit::materialIcon(m_glyphName));
    }
    painter.setFont(font);
    painter.setPen(ink);
    // Starts right after the glyph and gap; the extra pixel of width leaves room for rounding in
    // the measured text.
    painter.drawText(QRectF(left + kGlyphPx + gap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

UpdatePage::UpdatePage(std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent), m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("UpdatePage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::theme().color(kit::ColorToken::Window));
    setPalette(pal);

    m_contentHost = new QWidget();
    // rebuild() casts this layout to QVBoxLayout without a check, so the type here and the cast
    // there must change together. The host must also exist before the first rebuild().
    new QVBoxLayout(m_contentHost);
    m_contentHost->layout()->setContentsMargins(0, 0, 0, 0);
    // The backdrop, the content above it and the caption strip on top.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FullWindowScreen(m_contentHost, true, this));

    connect(&services::UpdateService::instance(), &services::UpdateService::changed, this, &UpdatePage::rebuild);
    connect(&kit::theme(), &kit::Theme::changed, this, &UpdatePage::rebuild);
    rebuild();
}

void UpdatePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        rebuild();
    }
}

void UpdatePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumn();
}

// At most 480 px wide, narrower only when the page is.
void UpdatePage::fitColumn()
{
    // m_column is empty until the first rebuild(), and a resize before that has nothing to fit. A
    // page 360 px wide gives a 360 px column, one of 1200 px gives 480.
    if (m_column) {
        m_column->setFixedWidth(std::min(kMaxContentWidth, std::max(0, width())));
    }
}

// Replaces the whole column, so each member pointer into it must be set again here, to null when
// its part is left out. Otherwise the accessors would hand out widgets that are about to be
// deleted.
void UpdatePage::rebuild()
{
    const auto& updates = services::UpdateService::instance();
    services::AppLocalizations l10n = services::AppLocalizations::current();
    try {
        l10n = services::AppLocalizations::of(this);
    } catch (const std::logic_error&) {
        // Not yet under the root's scope (built before being placed): the settings' language.
    }
    const bool available = updates.updateAvailable();
    const kit::Theme& theme = kit::theme();

    // Deleted later rather than at once, because a rebuild may start from a click on the old main
    // button, whose handler still has to return. Hiding it removes it from view in the meantime.
    if (m_column) {
        m_column->hide();
        m_column->deleteLater();
    }
    auto* column = new QWidget(m_contentHost);
    m_column = column;
    column->setMaximumWidth(kMaxContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(40, 40, 40, 40);
    // No automatic spacing: the gaps are added by hand, so an optional part brings its own gap and
    // leaves none behind when it is absent.
    layout->setSpacing(0);

    if (available) {
        m_icon = new UpdatePulseIcon(column);
        // The pulse icon keeps room for its glow; the gap below the circle stays 32 px.
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        // Half of the icon's extra height lies below the circle and counts towards the gap. An
        // icon 136 px high has 20 px there, so 12 px are added to reach 32.
        layout->addSpacing(32 - (m_icon->height() - UpdatePulseIcon::kDiameter) / 2);
    } else {
        m_icon = new UpToDateIcon(column);
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        layout->addSpacing(32);
    }

    m_title = new kit::TextLabel(l10n.text(available ? kTitleAvailable : kTitleUpToDate),
                                 kit::TextStyle{28, 700, -0.5, kit::ColorToken::TextPrimary}, column);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addSpacing(12);

    // The line is shown as rich text, so translated texts and version strings are escaped before
    // they are joined with the markup.
    QString line = l10n.text(kCurrent).toHtmlEscaped() + updates.currentVersion().toHtmlEscaped();
    if (available) {
        // Both values go in through one arg() call, so a percent sign with a digit inside the
        // version text is not taken for a placeholder.
        line += QStringLiteral("&nbsp;&nbsp;→&nbsp;&nbsp;<span style=\"color:%1; font-weight:600;\">%2</span>")
                    .arg(theme.accent().name(), (l10n.text(kNew) + updates.latestVersion()).toHtmlEscaped());
    }
    auto* version = new QLabel(column);
    version->setTextFormat(Qt::RichText);
    version->setText(QStringLiteral("<div style=\"line-height:160%;\">%1</div>").arg(line));
    version->setFont(theme.font(14));
    kit::setTextColor(version, theme.color(kit::ColorToken::TextSecondary));
    version->setAlignment(Qt::AlignCenter);
    version->setWordWrap(true);
    version->setTextInteractionFlags(Qt::NoTextInteraction);
    m_version = version;
    layout->addWidget(version);

    m_notes = nullptr;
    if (available && !updates.releaseNotes().isEmpty()) {
        layout->addSpacing(24);
        auto* box = new NotesBox(column);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 16, 16, 16);
        boxLayout->setSpacing(8);
        boxLayout->addWidget(
            new kit::TextLabel(l10n.text(kWhatsNew), kit::TextStyle{12, 600, 0.5, kit::ColorToken::TextPrimary}, box));
        auto* notes = new kit::TextLabel(updates.releaseNotes(),
                                         kit::TextStyle{13, 400, 0.0, kit::ColorToken::TextSecondary, 1.5}, box);
        notes->setWordWrap(true);
        notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        boxLayout->addWidget(notes);
        m_notes = box;
        layout->addWidget(box);
    }

    layout->addSpacing(32);
    QPointer<QWidget> context(this);
    // A running check wins over a known update: the title, version line and notes may still
    // announce the new version while the button shows the disabled "Checking..." state.
    if (updates.isChecking()) {
        m_button = new UpdateActionButton(QString(), l10n.text(kChecking), true, column);
    } else if (available) {
        m_button = new UpdateActionButton(QStringLiteral("file_download"), l10n.text(kDownload), false, column);
        // The address is read at the click, not when the button is built. The QPointer becomes
        // null if the page is destroyed, and the connection itself ends with the page.
        connect(m_button, &QAbstractButton::clicked, this,
                [context] { openExternalLink(context, services::UpdateService::instance().downloadUrl()); });
    } else {
        m_button = new UpdateActionButton(QStringLiteral("refresh"), l10n.text(kCheck), false, column);
        connect(m_button, &QAbstractButton::clicked, this,
                [] { services::UpdateService::instance().checkForUpdate(); });
    }
    m_button->setObjectName(QStringLiteral("UpdateMainButton"));
    layout->addWidget(m_button);

    m_continue = nullptr;
    // Needs both a callback and a newer version, so a page made without onContinue does not offer
    // it.
    if (m_onContinue && available) {
        layout->addSpacing(12);
        m_continue = new ContinueButton(l10n.text(kContinue), column);
        m_continue->setObjectName(QStringLiteral("UpdateContinueButton"));
        connect(m_continue, &QAbstractButton::clicked, this, [this] {
            if (m_onContinue) {
                m_onContinue();
            }
        });
        layout->addWidget(m_continue);
    }

    auto* hostLayout = static_cast<QVBoxLayout*>(m_contentHost->layout());
    // takeAt() hands over ownership of the layout item, hence the delete. This frees the old row
    // and stretches but not the old column, which is a child of the host and goes through its own
    // deleteLater().
    while (hostLayout->count() > 0) {
        delete hostLayout->takeAt(0);
    }
    // Centred across by a row of its own: the row hands the column its own width when the layout asks how tall it
    // is, so a title that wraps at a large text scale gets the height of its two lines.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(column);
    row->addStretch();
    // Equal stretches above and below keep the column in the vertical middle.
    hostLayout->addStretch();
    hostLayout->addLayout(row);
    hostLayout->addStretch();
    // Needed here as well as in resizeEvent(), since replacing the column does not resize the
    // page.
    fitColumn();
    // A child created under an already visible parent starts hidden, so later rebuilds need this
    // call to show the column at once.
    column->show();
}

} // namespace app::frame
