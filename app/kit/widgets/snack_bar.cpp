/*
 * Draws a message bar and runs a queue that shows one such bar at a time at the bottom edge of a
 * host widget. A request waits until no bar is up; showNext then builds the bar, starts its slide
 * in and launches the coroutine that waits out the duration. That coroutine starts the slide out,
 * whose end removes the bar and calls showNext again. A serial number and the leaving flag tie
 * each wait and each slide to the right bar.
 */
#include "kit/widgets/snack_bar.h"

#include "kit/core/clock.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace app::kit {

SnackBar::SnackBar(const QString& message, const QColor& background, const QColor& textColor, QWidget* parent)
    : QWidget(parent), m_background(background)
{
    setObjectName(QStringLiteral("SnackBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_style.horizontalPadding, m_style.verticalPadding, m_style.horizontalPadding,
                               m_style.verticalPadding);
    m_label = new TextLabel(message, m_style.message, this);
    m_label->setObjectName(QStringLiteral("SnackBarMessage"));
    m_label->setWordWrap(true);
    m_label->setColorOverride(textColor);
    layout->addWidget(m_label);
}

QString SnackBar::message() const
{
    return m_label->text();
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

SnackBarMessenger::SnackBarMessenger(QWidget* host) : QObject(host), m_host(host)
{
    connect(&m_slide, &Animation::valueChanged, this, [this](double) { place(); });
    // The slide in ends here too; m_leaving is false then and the bar stays up.
    connect(&m_slide, &Animation::finished, this, [this] {
        if (m_leaving) {
            m_leaving = false;
            finishCurrent();
        }
    });
}

void SnackBarMessenger::show(const QString& message, const QColor& background, std::chrono::milliseconds duration)
{
    show(Request{message, background, duration, std::nullopt});
}

void SnackBarMessenger::show(Request request)
{
    m_queue.push_back(std::move(request));
    if (!m_current) {
        showNext();
    }
}

void SnackBarMessenger::showNext()
{
    if (m_queue.empty()) {
        // The queue has run dry: place() may have cut the host's mask down to the bar that is now
        // gone.
        if (auto* host = qobject_cast<OverlayHost*>(m_host)) {
            host->updateMask();
        }
        return;
    }
    Request request = std::move(m_queue.front());
    m_queue.pop_front();
    // Text on an inverse surface: the dark surface colour on the given (light or saturated) background.
    const QColor text = request.textColor.value_or(QColor::fromRgba(palette::kGrey12));
    m_current = new SnackBar(request.message, request.background, text, m_host);
    m_current->lower(); // under the dialogs of the window, as a page's own bar
    m_current->show();
    m_leaving = false;
    m_slide.jumpTo(0.0);
    place();
    if (auto* host = qobject_cast<OverlayHost*>(m_host)) {
        host->updateMask();
    }
    m_slide.start(0.0, 1.0, kSlideDuration, curves::standard());
    emit shown(request.message);
    runCurrent(request.duration);
}

QCoro::Task<> SnackBarMessenger::runCurrent(std::chrono::milliseconds duration)
{
    const LivenessGuard guard = m_life.guard();
    // finishCurrent raises the serial too, so a wait begun for a bar that was hidden early finds
    // another number and leaves its successor alone.
    const std::uint64_t serial = ++m_serial;
    co_await clock().delay(duration);
    // The guard is tested first: the messenger may have been destroyed during the wait, and then
    // no member may be read.
    if (!guard || serial != m_serial || !m_current) {
        co_return;
    }
    // Slide out; the end of the slide shows the next one.
    m_leaving = true;
    // Starting from the present value lets a bar that is still sliding in turn back without a
    // jump.
    m_slide.start(m_slide.value(), 0.0, kSlideDuration, curves::standard());
}

void SnackBarMessenger::finishCurrent()
{
    if (!m_current) {
        return;
    }
    const QString message = m_current->message();
    m_current->hide();
    m_current->deleteLater();
    m_current = nullptr;
    ++m_serial;
    emit hidden(message);
    showNext();
}

void SnackBarMessenger::hideCurrent(bool clearQueue)
{
    if (clearQueue) {
        m_queue.clear();
    }
    m_leaving = false;
    m_slide.stop();
    finishCurrent();
}

void SnackBarMessenger::place()
{
    if (!m_current) {
        return;
    }
    const int width = m_host->width();
    const int height =
        m_current->hasHeightForWidth() ? m_current->heightForWidth(width) : m_current->sizeHint().height();
    const int barHeight = std::max(height, m_current->minimumSizeHint().height());
    // At 0 the bar lies just below the host, at 1 fully inside it: host height 600, bar 48 and
    // value 0.5 give y = 576.
    const int y = m_host->height() - static_cast<int>(std::lround(barHeight * m_slide.value()));
    m_current->setGeometry(0, y, width, barHeight);
    // With no dialog open the host is masked to the bar, so clicks elsewhere reach what lies
    // beneath.
    if (auto* host = qobject_cast<OverlayHost*>(m_host); host && host->isVisible() && host->dialogs().isEmpty()) {
        host->setMask(QRegion(m_current->geometry()));
    }
}

} // namespace app::kit
