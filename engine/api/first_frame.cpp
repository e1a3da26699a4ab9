/*
 * Stores the hold as a boolean dynamic property on the view; a view never marked has no such
 * property and reads as not deferred.
 */
#include "engine/api/first_frame.h"

#include <QVariant>
#include <QWidget>

namespace engine {

void deferFirstFrame(QWidget& view)
{
    view.setProperty(kFirstFrameDeferredProperty, true);
}

void allowFirstFrame(QWidget& view)
{
    view.setProperty(kFirstFrameDeferredProperty, false);
}

bool firstFrameDeferred(const QWidget& view)
{
    return view.property(kFirstFrameDeferredProperty).toBool();
}

} // namespace engine
