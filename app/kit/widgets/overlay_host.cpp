#include "kit/widgets/overlay_host.h"

#include "kit/core/liveness.h"
#include "kit/style/stock_style.h"
#include "kit/widgets/snack_bar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <ranges>

namespace app::kit {

namespace {
constexpr const char* kHostName = "OverlayHost";

// Waits for a dialog's end. An end while the dialog lives (finish, dismiss) resumes on a later turn of the event
// loop, never inside the signal. When the dialog is destroyed first, or before that turn came, it resumes right
// then: at quit the window and its dialogs go after the last turn, and a resume left queued would never run (the
// awaiting coroutines would wait forever). A continuation resumed inside a destruction finds the LivenessGuard of
// an owner that is going false.
class DialogEndAwaiter {
public:
    explicit DialogEndAwaiter(OverlayDialog* dialog) : m_dialog(dialog), m_state(std::make_shared<State>()) { }

    bool await_ready() const { return !m_dialog || m_dialog->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_suspended = true;
        m_state->waiting = handle;
        const std::weak_ptr<State> weak = m_state;
        m_state->ended = QObject::connect(m_dialog, &OverlayDialog::ended, qApp, [weak](std::optional<QVariant> r) {
            if (const auto state = weak.lock()) {
                state->result = std::move(r);
                QMetaObject::invokeMethod(
                    qApp, [weak] { resume(weak.lock()); }, Qt::QueuedConnection);
            }
        });
        m_state->destroyed = QObject::connect(m_dialog, &QObject::destroyed, qApp, [weak] { resume(weak.lock()); });
    }
    std::optional<QVariant> await_resume()
    {
        if (!m_suspended) {
            return m_dialog ? m_dialog->result() : std::nullopt; // it had ended before the wait began
        }
        return m_state->result;
    }

private:
    struct State {
        std::coroutine_handle<> waiting;
        std::optional<QVariant> result;
        QMetaObject::Connection ended;
        QMetaObject::Connection destroyed;
    };

    // Resumes once: the other way finds nothing left to do.
    static void resume(const std::shared_ptr<State>& state)
    {
        if (!state || !state->waiting) {
            return;
        }
        QObject::disconnect(state->ended);
        QObject::disconnect(state->destroyed);
        std::exchange(state->waiting, {}).resume();
    }

    QPointer<OverlayDialog> m_dialog;
    std::shared_ptr<State> m_state;
    bool m_suspended = false;
};
} // namespace

// One shown dialog: the barrier over the whole host with the dialog centred on it.
class DialogLayer : public QWidget {
public:
    DialogLayer(OverlayDialog* dialog, DialogOptions options, QWidget* host)
        : QWidget(host), m_dialog(dialog), m_options(std::move(options)), m_fade(0.0)
    {
        setObjectName(QStringLiteral("DialogBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        dialog->setParent(this);
        QObject::connect(&m_fade, &Animation::valueChanged, this, [this](double) { applyOpacity(); });
        m_fade.start(0.0, 1.0, m_options.transition, curves::easeOut());
    }

    [[nodiscard]] OverlayDialog* dialog() const { return m_dialog; }

    void layoutDialog()
    {
        if (!m_dialog) {
            return;
        }
        setGeometry(parentWidget()->rect());
        QSize size = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
        size = size.expandedTo(m_dialog->minimumSize()).boundedTo(m_dialog->maximumSize());
        if (m_dialog->hasHeightForWidth()) {
            size.setHeight(
                std::max(m_dialog->minimumHeight(), m_dialog->heightForWidth(std::min(size.width(), width()))));
        }
        size = size.boundedTo(this->size());
        m_dialog->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

protected:
    // A dialog whose content changed its size (a line shown or hidden) is centred again at its new size.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            layoutDialog();
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor barrier = m_options.barrierColor;
        barrier.setAlphaF(static_cast<float>(barrier.alphaF() * m_fade.value()));
        painter.fillRect(rect(), barrier);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_dialog && !m_dialog->geometry().contains(event->position().toPoint()) && m_options.barrierDismissible) {
            m_dialog->dismiss();
        }
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    void applyOpacity()
    {
        update();
        if (!m_dialog) {
            return;
        }
        const double opacity = m_fade.value();
        if (opacity >= 1.0) {
            m_dialog->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_dialog->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_dialog);
            m_dialog->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }

    QPointer<OverlayDialog> m_dialog;
    DialogOptions m_options;
    Animation m_fade;
};

namespace {
// The dialog layers of a host, oldest first (DialogLayer has no meta-object of its own, so no findChildren).
QList<DialogLayer*> dialogLayers(const QWidget* host)
{
    QList<DialogLayer*> layers;
    for (QObject* child : host->children()) {
        if (auto* layer = dynamic_cast<DialogLayer*>(child)) {
            layers.append(layer);
        }
    }
    return layers;
}
} // namespace

OverlayDialog::OverlayDialog(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

OverlayDialog::~OverlayDialog()
{
    if (!m_finished) {
        m_finished = true;
        emit ended(std::nullopt);
    }
}

void OverlayDialog::finish(const QVariant& result)
{
    end(result);
}

void OverlayDialog::dismiss()
{
    end(std::nullopt);
}

void OverlayDialog::end(std::optional<QVariant> result)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_result = result;
    emit ended(std::move(result));
}

void OverlayDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

OverlayHost::OverlayHost(QWidget* window) : QWidget(window)
{
    setObjectName(QString::fromLatin1(kHostName));
    setAttribute(Qt::WA_NoSystemBackground);
    // The host is the window's child, beside the root that carries the stock style: its dialogs and snack bars
    // take the same style (and the text scale in it) from here.
    applyStockStyle(this);
    m_messenger = new SnackBarMessenger(this);
    window->installEventFilter(this);
    cover();
    hide();
}

OverlayHost* OverlayHost::find(QWidget* window)
{
    if (!window) {
        return nullptr;
    }
    return window->findChild<OverlayHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
}

OverlayHost& OverlayHost::of(QWidget* context)
{
    QWidget* window = context->window();
    if (OverlayHost* host = find(window)) {
        return *host;
    }
    return *new OverlayHost(window);
}

void OverlayHost::cover()
{
    setGeometry(parentWidget()->rect());
    for (auto* layer : dialogLayers(this)) {
        layer->layoutDialog();
    }
    m_messenger->place();
    updateMask();
    raise();
}

void OverlayHost::updateMask()
{
    bool anyDialog = false;
    for (auto* layer : dialogLayers(this)) {
        anyDialog = anyDialog || !layer->isHidden();
    }
    SnackBar* bar = m_messenger->current();
    if (!anyDialog && !bar) {
        clearMask();
        hide();
        return;
    }
    if (anyDialog) {
        clearMask();
    } else {
        // Only the snack bar takes input; the page below stays usable.
        setMask(QRegion(bar->geometry()));
    }
    show();
    raise();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            cover();
        } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ZOrderChange) {
            // Content added to the window later must stay under the overlay.
            if (isVisible()) {
                QTimer::singleShot(0, this, [this] { raise(); });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::restoreFocus(QWidget* before)
{
    // Hiding the ended dialog passed the focus on along the tab chain, often to the page under the dialogs: the
    // dialog on top takes it back (so Esc closes it), else what had it before.
    const QList<DialogLayer*> layers = dialogLayers(this);
    for (auto* layer : layers | std::views::reverse) {
        // The ended dialog's layer is hidden by now, and its dialog may be half destroyed: not touched.
        if (layer->isHidden()) {
            continue;
        }
        if (OverlayDialog* open = layer->dialog(); open && !open->isFinished()) {
            if (!open->isAncestorOf(QApplication::focusWidget())) {
                open->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
    if (before && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::OtherFocusReason);
    }
}

QList<OverlayDialog*> OverlayHost::dialogs() const
{
    QList<OverlayDialog*> list;
    for (auto* layer : dialogLayers(this)) {
        if (layer->dialog()) {
            list.append(layer->dialog());
        }
    }
    return list;
}

QCoro::Task<std::optional<QVariant>> OverlayHost::showDialog(OverlayDialog* dialog, DialogOptions options)
{
    const LivenessGuard self(this);
    // Where the keyboard was, for when this dialog is gone and no other one is left.
    const QPointer<QWidget> focusBefore = window()->focusWidget();
    auto* layer = new DialogLayer(dialog, std::move(options), this);
    const LivenessGuard layerAlive(layer);
    layer->layoutDialog();
    layer->show();
    dialog->show();
    layer->raise();
    updateMask();
    dialog->setFocus(Qt::OtherFocusReason);

    DialogEndAwaiter awaiter(dialog);
    std::optional<QVariant> result = co_await awaiter;
    // A layer or host being destroyed (its window closing) is left alone; a layer whose dialog alone went is
    // removed like one whose dialog ended.
    if (layerAlive) {
        layer->hide();
        layer->deleteLater();
    }
    if (self) {
        updateMask();
        restoreFocus(focusBefore);
    }
    co_return result;
}

} // namespace app::kit
