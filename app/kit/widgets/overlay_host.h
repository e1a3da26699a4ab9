#pragma once

#include "kit/widgets/animation.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace app::kit {

class SnackBarMessenger;

// A dialog shown by an OverlayHost: a widget that ends itself with finish(result) or dismiss(). The host centres
// it over a barrier and deletes it after it ended.
class OverlayDialog : public QWidget {
    Q_OBJECT
public:
    explicit OverlayDialog(QWidget* parent = nullptr);
    ~OverlayDialog() override;

    // Ends the dialog with a result (the awaiting caller gets it). Only the first end counts.
    void finish(const QVariant& result = QVariant(true));
    // Ends it without a result (barrier click, Escape, Cancel).
    void dismiss();
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // The result it ended with (nothing while open or when dismissed).
    [[nodiscard]] std::optional<QVariant> result() const { return m_result; }

signals:
    // Once: the result, or nothing when dismissed or destroyed first.
    void ended(std::optional<QVariant> result);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void end(std::optional<QVariant> result);

    bool m_finished = false;
    std::optional<QVariant> m_result;
};

struct DialogOptions {
    bool barrierDismissible = true;
    QColor barrierColor = QColor(0, 0, 0, 138); // black at 54 %
    std::chrono::milliseconds transition = std::chrono::milliseconds(150);
};

// The layer above a window's content that holds its dialogs and its snack-bar messenger (our frameless window has
// no native dialogs). One per top-level window, made on first use; it always covers the whole window and stays on
// top of its siblings. It carries the stock style sheet (kit/style/stock_style.h), so what it shows is themed wherever
// the window's content sets the style. Input reaches the content below except where a dialog's barrier or a snack bar is.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // The host of `context`'s window (made when there is none yet). `context` must be alive.
    static OverlayHost& of(QWidget* context);
    // The host of `window` if one was made.
    static OverlayHost* find(QWidget* window);

    // Shows `dialog` (ownership taken) over a barrier, centred, and completes when it ends: its result, or nothing
    // when it was dismissed. A dialog destroyed before that completed (its window closing) completes it at once.
    // Dialogs stack: the newest is on top.
    QCoro::Task<std::optional<QVariant>> showDialog(OverlayDialog* dialog, DialogOptions options = {});
    // The dialogs currently shown, oldest first.
    [[nodiscard]] QList<OverlayDialog*> dialogs() const;

    [[nodiscard]] SnackBarMessenger& snackBars() const { return *m_messenger; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    void cover();
    void updateMask();
    void restoreFocus(QWidget* before);

    SnackBarMessenger* m_messenger = nullptr;
    friend class SnackBarMessenger;
    friend class DialogLayer;
};

} // namespace app::kit
