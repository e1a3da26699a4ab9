/*
 * Lays out one row of glyph, title, detail line and two buttons, and switches it between a merged
 * and a single-monitor look. The widgets are created once; setContent keeps a copy of the content
 * and apply derives texts, glyph and button visibility from it. A language change runs apply again
 * on the kept copy, so the owner need not send the content a second time.
 */
#include "workspace/panel/monitor_panel_header.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/settings/app_localizations.h"
#include "workspace/panel/panel_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::workspace {

namespace {

using services::LocalizedText;

const LocalizedText kMergedTitle{"Merged Display", "Tela Juntada", "Pantalla Fusionada"};
const LocalizedText kUnmerge{"Unmerge", "Separar", "Separar"};
// The same in every language.
const QString kMonitorTitle = QStringLiteral("Monitor Details");

// Picks the text for the language current at the time of the call, so a string already on show has
// to be set again when the language changes.
QString textOf(const LocalizedText& text)
{
    return services::AppLocalizations::current().text(text);
}

} // namespace

MonitorPanelHeader::MonitorPanelHeader(std::function<void()> onClose, std::function<void()> onUnmerge, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_glyph = panel::glyph(QStringLiteral("desktop_windows"), 20, kit::ColorToken::Accent, this);
    // Replaces the 24-pixel box that panel::glyph sets (20 + 4) with a larger tile; the glyph
    // itself stays at 20.
    m_glyph->setFixedSize(40, 40);
    m_glyph->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;")
            .arg(kit::palette::withOpacity(kit::theme().color(kit::ColorToken::Accent), 0.12).name(QColor::HexArgb)));
    row->addWidget(m_glyph);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    m_title = new kit::TextLabel(kMonitorTitle, kit::TextStyle{16, 700, 0, kit::ColorToken::TextPrimary}, this);
    m_line = new kit::TextLabel(QString(), kit::TextStyle{11, 500, 0.5, kit::ColorToken::TextSecondary}, this);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    // The stretch factor gives the texts the spare width, which pushes the buttons to the right
    // edge.
    row->addLayout(texts, 1);

    m_unmerge = new panel::GlyphButton(QStringLiteral("link_off"), textOf(kUnmerge), kit::ColorToken::Accent,
                                       std::move(onUnmerge), this);
    m_unmerge->setObjectName(QStringLiteral("unmergeButton"));
    row->addWidget(m_unmerge);

    m_close = new QPushButton(kit::materialIcon(QStringLiteral("close")), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFont(kit::iconFont(16));
    m_close->setFixedSize(32, 32);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 16px; "
                                          "color: %3; }")
                               .arg(kit::theme().color(kit::ColorToken::FieldFill).name(),
                                    kit::theme().color(kit::ColorToken::Border).name(),
                                    kit::theme().color(kit::ColorToken::TextSecondary).name()));
    connect(m_close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) {
            onClose();
        }
    });
    row->addWidget(m_close);
    // Runs on default content, which is neither merged nor closable, so both buttons start hidden
    // until setContent asks for one.
    apply();
}

void MonitorPanelHeader::setContent(const Content& content)
{
    m_content = content;
    apply();
}

void MonitorPanelHeader::apply()
{
    // The flag alone is not enough, because the merged branch dereferences mergedGroup. Content
    // marked merged but without a group gets the single-monitor look.
    const bool merged = m_content.merged && m_content.mergedGroup.has_value();
    m_glyph->setText(kit::materialIcon(merged ? QStringLiteral("view_quilt") : QStringLiteral("desktop_windows")));
    if (merged) {
        m_title->setText(textOf(kMergedTitle));
        m_line->setText(QStringLiteral("%1 × %2")
                            .arg(m_content.mergedGroup->mergedWidth(m_content.monitors))
                            .arg(m_content.mergedGroup->mergedHeight(m_content.monitors)));
    } else {
        const MonitorModel& m = m_content.monitor;
        // The index counts from 0 and the shown number from 1: index 1 on a primary 1920 by 1080
        // monitor gives "DISPLAY 2  •  1920 × 1080 (PRIMARY)".
        QString line = QStringLiteral("DISPLAY %1  •  %2 × %3").arg(m_content.index + 1).arg(m.width).arg(m.height);
        if (m.isPrimary) {
            line += QStringLiteral(" (PRIMARY)");
        }
        m_title->setText(kMonitorTitle);
        m_line->setText(line);
    }
    m_unmerge->setVisible(merged);
    // A merged header hides this button even when showClose is set, so it never appears beside
    // Unmerge.
    m_close->setVisible(!merged && m_content.showClose);
}

QString MonitorPanelHeader::titleText() const
{
    return m_title->text();
}
QString MonitorPanelHeader::lineText() const
{
    return m_line->text();
}

void MonitorPanelHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // apply only shows or hides this button and leaves its text alone, so the text is renewed
        // here.
        m_unmerge->setText(textOf(kUnmerge));
        apply();
    }
    QWidget::changeEvent(event);
}

} // namespace app::workspace
