/*
 * Shows a three-second snack bar for a pending resend: schedule() queues show() on the event loop,
 * which asks the pending callback again, shows the message and then calls the clear callback.
 */
#include "frame/accounts/resend_success_notice.h"

#include "frame/accounts/account_texts.h"
#include "kit/style/palette.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "ui/view_localizations.h"

#include <QTimer>

namespace app::frame {

namespace {
constexpr std::chrono::milliseconds kShownFor{3000};
} // namespace

ResendSuccessNotice::ResendSuccessNotice(QWidget* page, std::function<bool()> pending, std::function<void()> clear)
    : QObject(page), m_page(page), m_pending(std::move(pending)), m_clear(std::move(clear))
{ }

void ResendSuccessNotice::schedule()
{
    if (m_scheduled || !m_pending()) {
        return;
    }
    // Repeated calls before show() runs queue only one notice.
    m_scheduled = true;
    // After the next frame: the status may have changed, or the page gone, by then.
    QTimer::singleShot(0, this, &ResendSuccessNotice::show);
}

void ResendSuccessNotice::show()
{
    // Reset before the early return, or a hidden page would block later notices.
    m_scheduled = false;
    if (!m_page || !m_page->isVisible() || !m_pending()) {
        return;
    }
    kit::OverlayHost::of(m_page).snackBars().show(viewLocalizations(m_page).text(account_texts::kResendDone),
                                                  QColor::fromRgba(kit::palette::kGreen), kShownFor);
    // Reached only after showing, so a skipped notice stays pending.
    m_clear();
}

} // namespace app::frame
