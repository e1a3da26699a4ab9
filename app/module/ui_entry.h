#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace engine {
class WindowControl;
}

namespace app {

// The module's view as the engine embeds it. The UI entry runs from here once the host has published its
// facilities: the `.env` asset, the window options in their fixed order, show and focus, then the app root is
// mounted inside this view. The window stays hidden until it is styled: the view holds back the engine's
// first frame, after which the host shows the window, until the root is mounted.
class UiEntryView : public QWidget {
    Q_OBJECT
public:
    // `makeRoot` builds the root element once the window is ready, or after `readyTimeout` when the window control
    // never says it is.
    UiEntryView(QString assetsFolder, std::function<QWidget*()> makeRoot, QWidget* parent = nullptr,
                std::chrono::milliseconds readyTimeout = std::chrono::seconds(5));
    ~UiEntryView() override;

    [[nodiscard]] QWidget* root() const { return m_root; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> main();
    // The window options (hidden title bar, out of full screen / maximised / minimised, centred, 800 x 600 at
    // least, a transparent background, in the taskbar), then `showWindow`.
    void configureWindow(engine::WindowControl& window);
    void showWindow(engine::WindowControl& window);
    void mountRoot();

    QString m_assetsFolder;
    std::function<QWidget*()> m_makeRoot;
    std::chrono::milliseconds m_readyTimeout;
    QPointer<QWidget> m_root;
};

} // namespace app
