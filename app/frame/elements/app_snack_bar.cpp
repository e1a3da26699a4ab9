/*
 * Shows a message in the snack bars of the overlay host found from a widget, or nothing if that
 * widget is gone.
 */
#include "frame/elements/app_snack_bar.h"

#include "kit/overlay_host.h"
#include "kit/snack_bar.h"

namespace app::frame {

void showAppSnackBar(const QPointer<QWidget>& context, const QString& message, const QColor& background)
{
    if (!context) {
        return;
    }
    kit::OverlayHost::of(context).snackBars().show(message, background, kAppSnackBarDuration);
}

} // namespace app::frame
