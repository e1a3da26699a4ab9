/*
 * Lays out two links in a centred row and turns clicks on them into navigation. The support link
 * has a clicked signal, which leads to openSupport() and a new help screen pushed as a route. The
 * Instagram link is a plain widget without such a signal, so the footer watches it through
 * eventFilter() and opens the browser from there.
 */
#include "frame/accounts/support_footer.h"

#include "frame/help/help_page.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"
#include "services/rest/app_config.h"
#include "ui/account_controls.h"
#include "ui/external_link.h"
#include "ui/full_window_screen.h"
#include "ui/route_navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace app::frame {

namespace {
// Plain strings rather than localised ones: the footer has no retranslation step.
constexpr char kSupport[] = "Support";
constexpr char kHandle[] = "dusklane";
const kit::TextStyle kLinkStyle{12, 400, 0.5, kit::ColorToken::TextTertiary};
} // namespace

SupportFooter::SupportFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SupportFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addStretch(1);
    m_support = new LinkText(QString::fromLatin1(kSupport), kLinkStyle, false, this);
    m_support->setObjectName(QStringLiteral("SupportLink"));
    m_support->setContentsMargins(0, 0, 0, 2);
    row->addWidget(m_support);

    m_instagram = new QWidget(this);
    m_instagram->setObjectName(QStringLiteral("InstagramLink"));
    m_instagram->setCursor(Qt::PointingHandCursor);
    m_instagram->installEventFilter(this);
    m_instagram->setContentsMargins(0, 0, 0, 2);
    auto* insta = new QHBoxLayout(m_instagram);
    insta->setContentsMargins(0, 0, 0, 2);
    insta->setSpacing(6);
    auto* glyph = new QLabel(QString(QChar(kit::brand::kInstagram)), m_instagram);
    glyph->setFont(kit::brandFont(16));
    kit::setTextColor(glyph, QColor::fromRgba(kit::palette::kInstagram));
    // The glyph and the handle let the mouse through, so a release over either one arrives at
    // m_instagram, the widget that eventFilter() compares with.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    insta->addWidget(glyph);
    auto* handle = new kit::TextLabel(QString::fromLatin1(kHandle),
                                      kit::TextStyle{12, 400, 0.5, kit::ColorToken::TextSecondary}, m_instagram);
    handle->setAttribute(Qt::WA_TransparentForMouseEvents);
    insta->addWidget(handle);
    row->addWidget(m_instagram);
    row->addStretch(1);

    connect(m_support, &LinkText::clicked, this, &SupportFooter::openSupport);
}

// Returns a screen without a parent, new on each call; openSupport() passes it straight to
// pushRoute().
QWidget* SupportFooter::makeHelpScreen()
{
    auto* screen = new FullWindowScreen(new HelpPage(), true);
    screen->setObjectName(QStringLiteral("HelpScreen"));
    return screen;
}

void SupportFooter::openSupport()
{
    pushRoute(this, makeHelpScreen());
}

void SupportFooter::openInstagram()
{
    // Straight to the browser: no can-open question and no message on failure.
    openUrlDirectly(services::AppConfig::instagramUrl());
}

bool SupportFooter::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of the left button; returning true ends the event here, while other
    // buttons and events go on to the base class.
    if (watched == m_instagram && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openInstagram();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
