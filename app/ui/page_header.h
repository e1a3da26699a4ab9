#pragma once

#include "kit/style/styles.h"
#include "kit/widgets/text_label.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app::frame {

// The heading of a page: one row with the optional leading element (and a 16 px gap), the title column taking
// the free width (title, and under it an 8 px gap and the subtitle when given), then a 16 px gap and the optional
// trailing element. Without a subtitle the row's items are centred vertically; with one they align to the top.
// The padding defaults to left 40, top 50, right 40, bottom 16. The header takes ownership of leading and trailing.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> subtitle;
        QWidget* trailing = nullptr;
        QWidget* leading = nullptr;
        std::optional<QMargins> padding;
    };

    explicit PageHeader(const QString& title, QWidget* parent = nullptr);
    explicit PageHeader(Options options, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Texts only; whether a subtitle exists is fixed at construction.
    void setSubtitle(const QString& subtitle);

    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] QWidget* leading() const { return m_leading; }
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }

    // At least as tall as its texts need at the current width: a narrow header (the search field beside the title)
    // wraps its subtitle onto more lines and grows, although it never grows past its texts.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::PageHeaderStyle m_style;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_subtitle = nullptr;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
};

} // namespace app::frame
