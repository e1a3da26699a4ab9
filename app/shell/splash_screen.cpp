/*
 * Shows the start-up screen and fades its content in once the icon and the fonts are there. The
 * icon is decoded on a worker thread while the fonts load; each of the two sets its flag and calls
 * startFadeWhenReady(), which starts the fade as soon as contentReady() holds. Until then
 * paintEvent() fills just the background. The progress line repeats on a timer of its own and does
 * not measure the loading.
 */
#include "shell/splash_screen.h"

#include "kit/core/assets.h"
#include "kit/style/fonts.h"
#include "kit/style/theme.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace app::frame {

namespace {
using namespace std::chrono_literals;
using kit::ColorToken;

constexpr int kIconBox = 100;
constexpr int kIconRadius = 24;
constexpr int kBarWidth = 200;
constexpr int kBarHeight = 2;
constexpr int kBarBottom = 60;

// The glow of the icon: accent at 30 %, blur 60, spread 10, drawn as stacked translucent rounded boxes.
void paintGlow(QPainter& painter, const QRectF& box, QColor color)
{
    constexpr int kSteps = 24;
    constexpr double kSpread = 10;
    constexpr double kBlur = 60;
    const double peak = color.alphaF();
    painter.save();
    painter.setPen(Qt::NoPen);
    // Painted from the outside in, so the layers add up towards the icon. The outermost box grows
    // by 10 + 30 = 40 px, the innermost by 11.25 px; the radius grows by the same amount to keep
    // the corners concentric.
    for (int i = kSteps; i >= 1; --i) {
        const double t = static_cast<double>(i) / kSteps;
        const double grow = kSpread + kBlur / 2 * t;
        QColor layer = color;
        // Gaussian-like fall-off towards the outside.
        layer.setAlphaF(static_cast<float>(peak * std::exp(-3.0 * t * t) / kSteps * 3.0));
        painter.setBrush(layer);
        painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), kIconRadius + grow, kIconRadius + grow);
    }
    painter.restore();
}
} // namespace

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent), m_fadeIn(0.0, this), m_progress(0.0, this)
{
    setObjectName(QStringLiteral("SplashScreen"));
    connect(&m_fadeIn, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_progress, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // Each finished run starts the next one. With a duration factor of zero the line stays still,
    // as runs without length could restart one another endlessly.
    connect(&m_progress, &kit::Animation::finished, this, [this] {
        if (kit::animationDurationFactor() > 0.0) {
            m_progress.start(0.0, 1.0, 1400ms, kit::curves::easeInOut());
        }
    });
    if (kit::animationDurationFactor() > 0.0) {
        m_progress.start(0.0, 1.0, 1400ms, kit::curves::easeInOut());
    }
    // The watchers go with the splash: nothing comes back to a splash that is gone.
    auto* decoding = new QFutureWatcher<QImage>(this);
    connect(decoding, &QFutureWatcherBase::finished, this, [this, decoding] {
        m_icon = QPixmap::fromImage(decoding->result());
        decoding->deleteLater();
        // Set even if decoding gave no image: the content then fades in without the icon, which
        // paintEvent() skips when it is null.
        m_iconReady = true;
        startFadeWhenReady();
    });
    // The worker returns a QImage because a QPixmap belongs to the GUI thread; the conversion
    // waits for the finished handler. That handler is connected before the future is set, so a
    // quick result is not missed.
    decoding->setFuture(QtConcurrent::run([path = kit::appIconPath()] { return kit::readAppIconImage(path); }));
    kit::whenFontsLoaded(this, [this] {
        m_fontsReady = true;
        startFadeWhenReady();
    });
}

void SplashScreen::startFadeWhenReady()
{
    if (contentReady()) {
        m_fadeIn.start(0.0, 1.0, 1200ms, kit::curves::cubic(0.0, 0.0, 0.58, 1.0));
        update();
    }
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto& theme = kit::theme();
    painter.fillRect(rect(), theme.color(ColorToken::Window));
    // Emitted once, before the readiness check, so listeners need not wait for icon or fonts.
    // Directly connected slots run inside this paint event.
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
    if (!contentReady()) {
        return;
    }
    // Applies to everything drawn from here on; the background above is already opaque.
    painter.setOpacity(m_fadeIn.value());

    const QFont nameFont = theme.font(28, 600, 0.5);
    const QFont taglineFont = theme.font(10, 700, 3.5);
    const QFont statusFont = theme.font(9, 600, 2.0);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int taglineHeight = QFontMetrics(taglineFont).height();
    const int columnHeight = kIconBox + 32 + nameHeight + 12 + taglineHeight;
    const double top = (height() - columnHeight) / 2.0;

    const QRectF iconBox((width() - kIconBox) / 2.0, top, kIconBox, kIconBox);
    QColor glow = theme.accent();
    glow.setAlphaF(0.3f);
    paintGlow(painter, iconBox, glow);
    if (!m_icon.isNull()) {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(iconBox, kIconRadius, kIconRadius);
        painter.setClipPath(clip);
        // Cover fit.
        const QSizeF source = m_icon.size();
        // The larger factor fills the box and the clip crops the rest: a 512 x 256 picture is
        // scaled by 100 / 256 to 200 x 100 and loses 50 px on either side.
        const double scale = std::max(iconBox.width() / source.width(), iconBox.height() / source.height());
        const QSizeF drawn = source * scale;
        painter.drawPixmap(QRectF(iconBox.center().x() - drawn.width() / 2, iconBox.center().y() - drawn.height() / 2,
                                  drawn.width(), drawn.height()),
                           m_icon, QRectF(m_icon.rect()));
        painter.restore();
    }

    double y = iconBox.bottom() + 32;
    painter.setFont(nameFont);
    painter.setPen(theme.color(ColorToken::TextPrimary));
    painter.drawText(QRectF(0, y, width(), nameHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Dusklane"));
    y += nameHeight + 12;
    painter.setFont(taglineFont);
    painter.setPen(theme.color(ColorToken::TextSecondary));
    painter.drawText(QRectF(0, y, width(), taglineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("THE KINETIC GALLERY EXPERIENCE"));

    // The progress line, 60 px above the bottom edge, then the status line 16 px below it.
    const int statusHeight = QFontMetrics(statusFont).height();
    // Counted up from the bottom: with a height of 600 and a status line of 12 px, the bar lies at
    // 510..512 and the text at 528..540, 60 px above the edge.
    const double barTop = height() - kBarBottom - statusHeight - 16 - kBarHeight;
    const QRectF track((width() - kBarWidth) / 2.0, barTop, kBarWidth, kBarHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey2A));
    painter.drawRoundedRect(track, 1, 1);
    const double t = m_progress.value();
    const double barLength = kBarWidth * 0.35;
    // The 70 px segment starts just left of the track at t = 0 and ends just right of it at t = 1
    // (left - 70 + 270 = left + 200). The clip hides it at both ends, so the jump back between
    // runs is not seen.
    const double start = track.left() - barLength + (kBarWidth + barLength) * t;
    painter.save();
    painter.setClipRect(track);
    painter.setBrush(theme.accent());
    painter.drawRoundedRect(QRectF(start, track.top(), barLength, kBarHeight), 1, 1);
    painter.restore();
    painter.setFont(statusFont);
    painter.setPen(theme.color(ColorToken::TextTertiary));
    painter.drawText(QRectF(0, track.bottom() + 16, width(), statusHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("INITIALIZING CREATIVE ENGINE"));
}

} // namespace app::frame
