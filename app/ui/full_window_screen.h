#pragma once

#include <QWidget>

namespace app::frame {

// A full-window screen outside the shell: the grid backdrop, the content over it and, when asked, the window's
// caption strip across the top (drawn last, above the content). Takes ownership of `content`.
class FullWindowScreen : public QWidget {
    Q_OBJECT
public:
    FullWindowScreen(QWidget* content, bool captionBar, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

// Lets the backdrop show through a scroll area (its frame, viewport and content paint nothing).
void makeTransparent(QWidget* scrollArea);

} // namespace app::frame
