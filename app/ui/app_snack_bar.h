#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

namespace app::frame {

// How long showAppSnackBar's messages stay.
inline constexpr std::chrono::milliseconds kAppSnackBarDuration{4000};

// Shows `message` (plain text) on `background` at the bottom of the window of `context` for 4 seconds, through the
// window's messenger (kit::OverlayHost). Nothing happens when `context` is gone.
void showAppSnackBar(const QPointer<QWidget>& context, const QString& message, const QColor& background);

} // namespace app::frame
