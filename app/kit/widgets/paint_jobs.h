#pragma once

#include <QImage>
#include <QObject>

#include <functional>

namespace app::kit {

// Drawing done ahead of a first paint (text laid out, pictures cut) on a few worker threads of the kit's own, so
// a scrolling view only copies it on the frame the drawing comes on screen. QImage and QPainter, text included,
// may be used off the UI thread; a job gets only values (no widget, no font shared with the UI thread).
//
// Runs `work` on a worker and then `done` with its image on the UI thread, unless `context` is gone by then.
// Returns false, running nothing, once the application is going down. The application waits for every job, and
// takes its threads (and their font caches) down, while its GUI still stands.
bool runPaintJob(QObject* context, std::function<QImage()> work, std::function<void(QImage)> done);

// Blocks until every job started so far has run (its `done` still comes through the event loop).
void waitForPaintJobs();

} // namespace app::kit
