#pragma once

#include <QWidget>

namespace app::frame {

class LinkText;

// The footer of the sign-in page and of the sign-up wizard: "Support", which opens the help page over the whole
// window, and the studio's Instagram profile. The same in every language.
class SupportFooter : public QWidget {
    Q_OBJECT
public:
    explicit SupportFooter(QWidget* parent = nullptr);

    [[nodiscard]] LinkText* supportLink() const { return m_support; }
    [[nodiscard]] QWidget* instagramLink() const { return m_instagram; }

    // The full-screen help route: the backdrop, a new help page and the caption strip.
    [[nodiscard]] static QWidget* makeHelpScreen();
    void openSupport();
    void openInstagram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LinkText* m_support;
    QWidget* m_instagram;
};

} // namespace app::frame
