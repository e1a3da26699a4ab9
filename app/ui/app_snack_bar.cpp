/*
 * Hands the message to the snack bars of the context's window; a QPointer already null makes it do
 * nothing.
 */
#include "ui/app_snack_bar.h"

#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"

namespace app::frame {

void showAppSnackBar(const QPointer<QWidget>& context, const QString& message, const QColor& background)
{
    if (!context) {
        return;
    }
    kit::OverlayHost::of(context).snackBars().show(message, background, kAppSnackBarDuration);
}

} // namespace app::frame
