#pragma once

#include "kit/widgets/animation.h"

#include <QWidget>

namespace app::frame {

// The start-up screen: the icon with its glow, the product name and tagline fading in over 1.2 s, and an
// indeterminate progress line near the bottom. The same texts in every language; no controls. Its fonts and icon
// are read off the UI thread: until both are in it shows only its background, and the fade-in starts then.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    [[nodiscard]] double contentOpacity() const { return m_fadeIn.value(); }

    // The fonts and the icon are in: the content is drawn (and fades in) from now on.
    [[nodiscard]] bool contentReady() const { return m_fontsReady && m_iconReady; }
    [[nodiscard]] bool painted() const { return m_painted; }

signals:
    // Its first paint is done: the window's first frame holds it.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startFadeWhenReady();

    kit::Animation m_fadeIn;
    // 0..1 and round again: the moving bar of the progress line.
    kit::Animation m_progress;
    QPixmap m_icon;
    bool m_fontsReady = false;
    bool m_iconReady = false;
    bool m_painted = false;
};

} // namespace app::frame
