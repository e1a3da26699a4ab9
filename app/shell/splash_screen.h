#pragma once

#include "kit/widgets/animation.h"

#include <QWidget>

namespace app::frame {

// The start-up screen: the icon with its glow, the product name and tagline fading in over 1.2 s, and an
// indeterminate progress line near the bottom. The same texts in every language; no controls.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    [[nodiscard]] double contentOpacity() const { return m_fadeIn.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Animation m_fadeIn;
    // 0..1 and round again: the moving bar of the progress line.
    kit::Animation m_progress;
    QPixmap m_icon;
};

} // namespace app::frame
