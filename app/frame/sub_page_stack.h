#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace app::frame {

// A shell page's own stack of sub-pages (the explore page's categories and collection pages): the page at the
// bottom, the pages it pushed above it. Only the top page is shown and takes input; the ones below keep their view
// state (scroll position, search text). A pushed page fades in. Popped pages are deleted; the bottom page stays.
class SubPageStack : public QWidget {
    Q_OBJECT
public:
    explicit SubPageStack(QWidget* base, QWidget* parent = nullptr);

    // The nearest stack holding `context` (or `context` itself); null when there is none.
    [[nodiscard]] static SubPageStack* of(const QWidget* context);

    void push(QWidget* page);
    // Deletes the top page (later, so a page may pop itself from its own handler); never the bottom one.
    void pop();
    void popToBase();

    // 1 while only the bottom page shows.
    [[nodiscard]] int depth() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] QWidget* base() const;
    [[nodiscard]] QWidget* top() const;

signals:
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTop(bool fade);
    void dropTop();

    std::vector<QPointer<QWidget>> m_pages;
};

} // namespace app::frame
