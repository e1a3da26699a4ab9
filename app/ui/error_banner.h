#pragma once

#include "kit/style/styles.h"
#include "kit/widgets/text_label.h"

#include <QWidget>

namespace app::frame {

// A red box for an error message: 12 px padding, 8 px corners, #F44336 at 10 % with a 1 px border of the same red
// at 30 %; inside, the 16 px error glyph, an 8 px gap and the message (12 px, red), wrapping in the rest of the width.
// The message is plain text whatever it holds.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBanner(const QString& message, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;
    [[nodiscard]] QLabel* glyphLabel() const { return m_glyph; }
    [[nodiscard]] kit::TextLabel* messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::ErrorBannerStyle m_style;
    QLabel* m_glyph = nullptr;
    kit::TextLabel* m_message = nullptr;
};

} // namespace app::frame
