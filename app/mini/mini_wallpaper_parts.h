#pragma once

#include "kit/core/observable.h"
#include "services/catalogue/wallpaper_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace app::catalogue {

class HoverTextButton;
class WallpaperCard;

// A chip of the mini window's chip row: the text as given (9 px, extra bold, spacing 0.8), grey on a near-black
// box with a 1.5 px dark grey border, 8 px corners, 9 × 4 px around the text.
class TagChip : public QWidget {
    Q_OBJECT
public:
    explicit TagChip(QString text, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The wallpaper's chips, wrapping 6 px apart both ways: "VÍDEO" or "IMAGEM", then each tag name in upper case, or
// without tags the category's name in upper case.
class WallpaperChipRow : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperChipRow(const services::WallpaperModel& wallpaper, QWidget* parent = nullptr);

    [[nodiscard]] static QStringList chipTexts(const services::WallpaperModel& wallpaper);
    [[nodiscard]] const std::vector<TagChip*>& chips() const { return m_chips; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;

    std::vector<TagChip*> m_chips;
};

// The wide accent button of the mini window: 44 px high, a horizontal gradient from the accent to the accent at
// 55 % with a soft accent glow, a black glyph (16 px) and the label in black (13 px, extra bold).
class PrimaryActionButton : public QAbstractButton {
    Q_OBJECT
public:
    PrimaryActionButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    // 44 high; a label too long for one line (a long language, a large text scale) wraps and the button grows.
    [[nodiscard]] QSize sizeHint() const override { return {292, heightForWidth(292)}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kMinHeight = 44;
    static constexpr int kTextMargin = 8;
    static constexpr int kGlyph = 16;
    static constexpr int kGap = 8;
    static constexpr int kSide = 16; // room kept at each end
    [[nodiscard]] static QFont labelFont();
    [[nodiscard]] QRectF labelBounds(int width) const;
};

// "Previous" at the start and "Next" at the end (24 px from the sides and the bottom, 4 from the top).
class PrevNextBar : public QWidget {
    Q_OBJECT
public:
    PrevNextBar(std::function<void()> previous, std::function<void()> next, QWidget* parent = nullptr);

    [[nodiscard]] HoverTextButton* previousButton() const { return m_previous; }
    [[nodiscard]] HoverTextButton* nextButton() const { return m_next; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    HoverTextButton* m_previous = nullptr;
    HoverTextButton* m_next = nullptr;
};

// The wallpaper's card in a rounded box with a soft dark shadow: cover fit, a click does nothing, no badges,
// heart, title row or lift; it previews on its own exactly while the autoplay flag is on. The card is as wide as
// the box unless it is asked to give up height: then it is narrower (still 16:9) and centred, and it gives up at
// most half its height.
class WallpaperPreviewCard : public QWidget {
    Q_OBJECT
public:
    WallpaperPreviewCard(const services::WallpaperModel& wallpaper, kit::Observable<bool>& autoplay,
                         QWidget* parent = nullptr);

    [[nodiscard]] WallpaperCard* card() const { return m_card; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // The height at that width with nothing given up.
    [[nodiscard]] int fullHeightForWidth(int width) const;
    [[nodiscard]] QSize sizeHint() const override { return {292, heightForWidth(292)}; }
    void setHeightGivenUp(int pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int cardWidthFor(int width) const;
    void placeCard();

    WallpaperCard* m_card = nullptr;
    int m_heightGivenUp = 0;
};

} // namespace app::catalogue
