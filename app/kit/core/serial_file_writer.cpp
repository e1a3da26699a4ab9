#include "kit/core/serial_file_writer.h"

#include "kit/core/async.h"
#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/singleton.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <vector>

namespace app::kit {

namespace {
// One request waiting for its write. Resumed through the event loop, never from inside the pump, so that
// whatever the waiter does next (often: request another write) cannot disturb the queue being walked.
struct Ticket {
    bool done = false;
    QString error;
    std::coroutine_handle<> waiter;
};

void complete(const std::shared_ptr<Ticket>& ticket, const QString& error)
{
    ticket->done = true;
    ticket->error = error;
    if (auto handle = std::exchange(ticket->waiter, nullptr)) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

struct TicketAwaiter {
    std::shared_ptr<Ticket> ticket;

    bool await_ready() const noexcept { return ticket->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { ticket->waiter = handle; }
    void await_resume() const
    {
        if (!ticket->error.isEmpty()) {
            throw Failure(ticket->error);
        }
    }
};

struct FileQueue {
    bool running = false;
    std::optional<SerialFileWriter::Producer> pending;
    std::vector<std::shared_ptr<Ticket>> pendingTickets;
};
} // namespace

struct SerialFileWriter::State {
    std::map<QString, std::shared_ptr<FileQueue>> queues;
    std::vector<std::shared_ptr<Ticket>> idleTickets;
    int busyQueues = 0;
    int completedWrites = 0;

    void notifyIfIdle()
    {
        if (busyQueues != 0) {
            return;
        }
        auto tickets = std::move(idleTickets);
        idleTickets.clear();
        for (const auto& ticket : tickets) {
            complete(ticket, {});
        }
    }
};

namespace {
QCoro::Task<> pump(std::shared_ptr<SerialFileWriter::State> state, std::shared_ptr<FileQueue> queue, QString path)
{
    while (queue->pending) {
        SerialFileWriter::Producer produce = std::move(*queue->pending);
        queue->pending.reset();
        auto batch = std::move(queue->pendingTickets);
        queue->pendingTickets.clear();

        QString error;
        std::optional<QByteArray> bytes;
        try {
            bytes = produce();
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        if (error.isEmpty() && bytes) {
            auto job = [path, content = *bytes] {
                QString failure;
                return blocking::writeWholeFile(path, content, &failure) ? QString() : failure;
            };
            auto writing = runInThreadPool(std::move(job));
            error = co_await std::move(writing);
            ++state->completedWrites;
        }
        for (const auto& ticket : batch) {
            complete(ticket, error);
        }
    }
    queue->running = false;
    --state->busyQueues;
    state->notifyIfIdle();
}
} // namespace

SerialFileWriter& SerialFileWriter::instance()
{
    return singleton<SerialFileWriter>();
}

SerialFileWriter::SerialFileWriter() : m_state(std::make_shared<State>())
{ }

SerialFileWriter::~SerialFileWriter() = default;

QCoro::Task<> SerialFileWriter::write(QString path, Producer produce)
{
    auto& slot = m_state->queues[path];
    if (!slot) {
        slot = std::make_shared<FileQueue>();
    }
    auto queue = slot;
    auto ticket = std::make_shared<Ticket>();
    queue->pending = std::move(produce);
    queue->pendingTickets.push_back(ticket);
    if (!queue->running) {
        queue->running = true;
        ++m_state->busyQueues;
        // Runs on by itself; it holds the state and the queue, so it outlives this writer if need be.
        pump(m_state, queue, path);
    }
    TicketAwaiter awaiter{ticket};
    co_await awaiter;
}

QCoro::Task<> SerialFileWriter::write(QString path, QByteArray bytes)
{
    Producer produce = [bytes = std::move(bytes)] { return std::optional<QByteArray>(bytes); };
    auto writing = write(std::move(path), std::move(produce));
    co_await std::move(writing);
}

QCoro::Task<> SerialFileWriter::waitIdle()
{
    auto ticket = std::make_shared<Ticket>();
    if (isIdle()) {
        // The waiters of the writes that just ended are resumed through the event loop: completing through it
        // too resumes this one after them, so "idle" also means every writer has seen its result.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ticket] { complete(ticket, {}); }, Qt::QueuedConnection);
    } else {
        m_state->idleTickets.push_back(ticket);
    }
    TicketAwaiter awaiter{ticket};
    co_await awaiter;
}

bool SerialFileWriter::isIdle() const
{
    return m_state->busyQueues == 0;
}

int SerialFileWriter::completedWrites() const
{
    return m_state->completedWrites;
}

} // namespace app::kit
