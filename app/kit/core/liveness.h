#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace app::kit {

// The check every continuation after a co_await makes before it touches its owner: "is the page, dialog or
// object that started me still alive?".
//
//   LivenessGuard guard(this);          // a QObject owner: a QPointer underneath
//   co_await something;
//   if (!guard) co_return;              // the owner was destroyed while we waited
//
// For an owner that is not a QObject, give it a LivenessToken member and take token.guard() before the await.
//
// A QObject owner counts as gone from the moment its destruction starts (its destroyed() signal), not only once
// a QPointer clears: a widget's QPointers stay set while it deletes its children, and a continuation resumed by
// one of them (a dialog of a window that is closing) must not touch it.
class LivenessGuard {
public:
    LivenessGuard() = default;
    explicit LivenessGuard(const QObject* owner);
    explicit LivenessGuard(std::weak_ptr<void> token) : m_token(std::move(token)) { }

    [[nodiscard]] bool alive() const;
    explicit operator bool() const { return alive(); }

private:
    struct Watch;

    QPointer<const QObject> m_object;
    std::shared_ptr<const Watch> m_watch; // shared by copies; stops watching with the last of them
    std::weak_ptr<void> m_token;
    bool m_usesObject = false;
};

// Lives as long as its owner; guards taken from it turn false when it is destroyed (or reset()).
class LivenessToken {
public:
    LivenessToken() : m_alive(std::make_shared<char>(0)) { }
    LivenessToken(const LivenessToken&) = delete;
    LivenessToken& operator=(const LivenessToken&) = delete;

    [[nodiscard]] LivenessGuard guard() const { return LivenessGuard(std::weak_ptr<void>(m_alive)); }
    // Ends every guard taken so far (the owner's work was cancelled) and starts a fresh lifetime.
    void reset() { m_alive = std::make_shared<char>(0); }

private:
    std::shared_ptr<char> m_alive;
};

} // namespace app::kit
