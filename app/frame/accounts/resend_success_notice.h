#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app::frame {

// The green "Verification email sent!" message of the sign-in page and the sign-up wizard. A page calls schedule()
// on every redraw while its status says the mail went out; one action runs after the next frame and, if the page
// is still shown and the status still says so, shows the message for 3 s and clears the status (without a
// notification). Several redraws before that frame give one message.
class ResendSuccessNotice : public QObject {
    Q_OBJECT
public:
    // `pending`: the status still says the mail went out; `clear`: sets the status to none quietly.
    ResendSuccessNotice(QWidget* page, std::function<bool()> pending, std::function<void()> clear);

    void schedule();
    [[nodiscard]] bool isScheduled() const { return m_scheduled; }

private:
    void show();

    QPointer<QWidget> m_page;
    std::function<bool()> m_pending;
    std::function<void()> m_clear;
    bool m_scheduled = false;
};

} // namespace app::frame
