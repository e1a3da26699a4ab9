#include "kit/widgets/paint_jobs.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace app::kit {

namespace {

struct PaintPool {
    QThreadPool* pool = nullptr; // made on first use (UI thread only)
    bool closed = false;         // the application went down
};

PaintPool& paintPool()
{
    static PaintPool p;
    return p;
}

QThreadPool* pool()
{
    PaintPool& p = paintPool();
    if (p.closed || !QCoreApplication::instance()) {
        return nullptr;
    }
    if (!p.pool) {
        p.pool = new QThreadPool;
        // Two workers: the jobs are short, and the UI thread and the picture decoders need the other cores.
        p.pool->setMaxThreadCount(2);
        // A job still running, or a worker's font cache still standing, when the application goes would use a GUI
        // already taken down: the pool finishes its jobs and ends its threads while the GUI still stands.
        qAddPostRoutine([] {
            PaintPool& state = paintPool();
            state.closed = true;
            delete state.pool;
            state.pool = nullptr;
        });
    }
    return p.pool;
}

} // namespace

bool runPaintJob(QObject* context, std::function<QImage()> work, std::function<void(QImage)> done)
{
    QThreadPool* workers = pool();
    if (!context || !work || !workers) {
        return false;
    }
    // The watcher goes with the context: nothing is called for a context that is gone.
    auto* watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (done) {
            done(watcher->future().result());
        }
    });
    watcher->setFuture(QtConcurrent::run(workers, std::move(work)));
    return true;
}

void waitForPaintJobs()
{
    if (QThreadPool* workers = paintPool().pool) {
        workers->waitForDone();
    }
}

} // namespace app::kit
