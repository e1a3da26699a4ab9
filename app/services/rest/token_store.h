#pragma once

#include "engine/api/plugins/secure_storage.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace app::services {

// The two tokens' place in the secure store, awaited as coroutines. A locked keyring asks the user to unlock it and
// answers only when the prompt is answered, so every call waits at most kAnswerLimit: neither the start nor a
// sign-in waits on a prompt. When the store fails (no keyring, a refused or unanswered prompt, a failed write) it
// counts as unavailable for the rest of the run: the tokens then live only in ApiClient's fields, never in a
// plain-text file. Values never reach the log. UI thread only.
class TokenStore {
public:
    static constexpr char kAccessTokenKey[] = "access_token";
    static constexpr char kRefreshTokenKey[] = "refresh_token";
    static constexpr std::chrono::milliseconds kAnswerLimit{3000};

    // A null storage is unavailable from the start.
    explicit TokenStore(std::shared_ptr<engine::SecureStorage> storage);
    ~TokenStore();
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    QCoro::Task<> remove(QString key);

    [[nodiscard]] bool isAvailable() const;
    // Called once, when the store is first found unavailable.
    void setUnavailableHandler(std::function<void()> handler);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace app::services
