/*
 * Turns the callback calls of the secure storage into awaited ones and gives the store up for the
 * run once it fails. Read, write and remove each copy the shared state, wrap one storage call in a
 * StorageCall and await its optional answer, which is empty when the time limit passed. A missing
 * answer, or a failed read or write, marks the state unavailable, and later calls then return
 * before they reach the storage. A suspended call holds the state itself, so it can end after the
 * TokenStore is gone.
 */
#include "services/rest/token_store.h"

#include "kit/core/log.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <functional>

namespace app::services {

struct TokenStore::State {
    std::shared_ptr<engine::SecureStorage> storage;
    bool available = true;
    bool reported = false;
    std::function<void()> onUnavailable;

    // May run again when several calls were waiting as the first one failed; the reported flag
    // keeps the log line and the handler to one time.
    void markUnavailable()
    {
        available = false;
        if (!reported) {
            reported = true;
            kit::logLine(QStringLiteral("[ApiClient] No keyring answers (a Secret Service such as gnome-keyring): "
                                        "the session is kept in memory for this run only and cannot be remembered."));
            if (onUnavailable) {
                onUnavailable();
            }
        }
    }
};

namespace {

// Waits for the one callback of the storage, at most TokenStore::kAnswerLimit: past it the call ends without an
// answer and a late one is dropped.
template <class T>
class StorageCall {
public:
    using Starter = std::function<void(std::function<void(T)>)>;

    explicit StorageCall(Starter start) : m_shared(std::make_shared<Shared>()) { m_shared->start = std::move(start); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto shared = m_shared;
        // Set before the timer and the storage call start, because the storage may answer inside
        // start() and finish() needs the handle.
        shared->handle = handle;
        // A real-time guard on an outside process, not one of the module's own waits: no fake clock steps it.
        QTimer::singleShot(TokenStore::kAnswerLimit, QCoreApplication::instance(),
                           [shared] { finish(shared, std::nullopt); });
        shared->start([shared](T value) { finish(shared, std::move(value)); });
    }
    std::optional<T> await_resume() { return std::move(m_shared->value); }

private:
    struct Shared {
        Starter start;
        std::coroutine_handle<> handle;
        bool finished = false;
        std::optional<T> value;
    };

    static void finish(const std::shared_ptr<Shared>& shared, std::optional<T> value)
    {
        // The first of timer and storage wins. An answer after 50 ms is kept and the timer later
        // finds the call finished; one after 3200 ms finds it ended empty at 3000.
        if (shared->finished) {
            return;
        }
        shared->finished = true;
        shared->value = std::move(value);
        // Resumed from the event loop, never from inside the storage's own callback.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [shared] { shared->handle.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

TokenStore::TokenStore(std::shared_ptr<engine::SecureStorage> storage) : m_state(std::make_shared<State>())
{
    m_state->storage = std::move(storage);
    // With a null storage the calls return early, so markUnavailable() is not reached and the
    // handler is not called.
    m_state->available = m_state->storage != nullptr;
}

TokenStore::~TokenStore() = default;

bool TokenStore::isAvailable() const
{
    return m_state->available;
}

void TokenStore::setUnavailableHandler(std::function<void()> handler)
{
    m_state->onUnavailable = std::move(handler);
}

QCoro::Task<std::optional<QString>> TokenStore::read(QString key)
{
    auto state = m_state;
    if (!state->available) {
        co_return std::nullopt;
    }
    auto storage = state->storage;
    const std::string name = key.toStdString();
    using Answer = std::pair<std::optional<std::string>, bool>;
    StorageCall<Answer> call([storage, name](auto done) {
        storage->readAnswered(name, [done = std::move(done)](std::optional<std::string> value, bool answered) {
            done(Answer(std::move(value), answered));
        });
    });
    std::optional<Answer> answer = co_await call;
    // Two failures look alike here: no answer in time, and an answer whose flag is false. An
    // answered read without a value only means the key is absent, and the store stays available.
    if (!answer || !answer->second) {
        state->markUnavailable();
        co_return std::nullopt;
    }
    if (!answer->first) {
        co_return std::nullopt;
    }
    co_return QString::fromStdString(*answer->first);
}

QCoro::Task<> TokenStore::write(QString key, QString value)
{
    auto state = m_state;
    if (!state->available) {
        co_return;
    }
    auto storage = state->storage;
    const std::string name = key.toStdString();
    const std::string text = value.toStdString();
    StorageCall<bool> call([storage, name, text](auto done) { storage->write(name, text, std::move(done)); });
    std::optional<bool> ok = co_await call;
    if (!ok || !*ok) {
        // From here on remove() would return at once, so the clean-up below calls the storage
        // directly. It clears both tokens, whichever key failed, and waits for neither result.
        state->markUnavailable();
        // Whatever reached the store this run must not outlive it half-written.
        for (const char* stale : {kAccessTokenKey, kRefreshTokenKey}) {
            storage->remove(stale, [](bool) {});
        }
    }
}

QCoro::Task<> TokenStore::remove(QString key)
{
    auto state = m_state;
    if (!state->available) {
        co_return;
    }
    auto storage = state->storage;
    const std::string name = key.toStdString();
    StorageCall<bool> call([storage, name](auto done) { storage->remove(name, std::move(done)); });
    std::optional<bool> ok = co_await call;
    // Unlike in write(), an answer of false leaves the store available; only silence counts as a
    // failure.
    if (!ok) {
        state->markUnavailable();
    }
}

} // namespace app::services
