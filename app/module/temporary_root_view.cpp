/*
 * Builds a centred title on a dark background, then opens the channel both ways from the
 * constructor. Calls from the host are appended to a list as text and answered at once, while the
 * view's own request is turned into text when its reply comes. The results live in dynamic
 * properties, so they can be read through plain QObject calls.
 */
#include "temporary_root_view.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

namespace app {

namespace {

// Temporary: the theme of the real root replaces these.
const QColor kWindowBackground(0x0A, 0x0A, 0x0A);
const QColor kTitleText(0xE5, 0xE5, 0xE5);
constexpr int kTitlePointSize = 28;

QString replyText(const engine::MethodReply& reply)
{
    switch (reply.kind) {
    case engine::MethodReply::Kind::Success: return QString::fromStdString(engine::debugString(reply.result));
    case engine::MethodReply::Kind::Error:
        return QStringLiteral("error %1: %2")
            .arg(QString::fromStdString(reply.error.code), QString::fromStdString(reply.error.message));
    case engine::MethodReply::Kind::NotImplemented: return QStringLiteral("not implemented");
    }
    // Reached only when the kind is none of the three above; the text is then empty.
    return {};
}

} // namespace

TemporaryRootView::TemporaryRootView(engine::BinaryMessenger& messenger, QWidget* parent)
    : QWidget(parent), m_channel(messenger, kChannelName)
{
    setObjectName(QStringLiteral("dusklaneRootView"));
    // Without this a child widget does not paint its palette's Window colour, and the parent would
    // show through.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kWindowBackground);
    colours.setColor(QPalette::WindowText, kTitleText);
    setPalette(colours);

    auto* title = new QLabel(QStringLiteral("Dusklane"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(kTitlePointSize);
    title->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);

    // Set before any message can come in, so a reader finds an empty text or list rather than an
    // invalid QVariant.
    setProperty("monitorsReply", QString());
    setProperty("receivedCalls", QStringList());

    m_channel.setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        // property() hands out a copy, so the list is read, extended and stored again.
        QStringList calls = property("receivedCalls").toStringList();
        calls << QStringLiteral("%1 %2").arg(QString::fromStdString(call.method),
                                             QString::fromStdString(engine::debugString(call.arguments)));
        setProperty("receivedCalls", calls);
        result->success();
    });

    // Delivered after the host has registered its channel handler (messages are never delivered synchronously).
    m_channel.invoke("getMonitors", engine::Value(), [self = QPointer<TemporaryRootView>(this)](engine::MethodReply reply) {
        // The reply can outlive the view; the QPointer is null by then and the reply is dropped.
        if (self)
            self->setProperty("monitorsReply", replyText(reply));
    });
}

} // namespace app
