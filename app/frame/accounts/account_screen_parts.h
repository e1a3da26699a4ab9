#pragma once

#include "kit/widgets/text_label.h"

#include <QWidget>

namespace app::frame {

// The heading of the sign-in and sign-up screens: the application icon (64 x 64), the title and the subtitle,
// centred.
class AccountScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit AccountScreenHeader(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    kit::TextLabel* m_title;
    kit::TextLabel* m_subtitle;
};

// The application icon, 64 x 64 with rounded corners.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
};

// A card of the account screens: #121212, 12 px corners, 1 px #1F1F1F border, at most `maxWidth` wide.
class AccountCard : public QWidget {
    Q_OBJECT
public:
    explicit AccountCard(int maxWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A round badge with a glyph on the accent at 15 % (the terms page and the verify panel), or a rounded square.
class AccentBadge : public QWidget {
    Q_OBJECT
public:
    AccentBadge(const QString& glyph, int size, bool round, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    bool m_round;
};

// `child` centred horizontally (it keeps its own maximum width).
[[nodiscard]] QWidget* centredColumn(QWidget* child, QWidget* parent = nullptr);

} // namespace app::frame
