#pragma once

#include "kit/style/theme.h"
#include "kit/widgets/animation.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace app::kit {
class ProgressRing;
class TextLabel;
} // namespace app::kit

namespace app::frame {

// A Material glyph drawn into an icon (field decorations).
[[nodiscard]] QIcon glyphIcon(const QString& materialName, int px, const QColor& color);

// A button of the account forms, painted: a kind, a label, and a busy state that shows a progress ring in place
// of the label (and disables the button).
class AccountButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind {
        Filled,         // accent ground, black bold label
        AccentOutlined, // accent border and accent bold label
        White,          // white ground, black bold label
        Outlined,       // #333333 border, grey label
        Dark,           // #1A1A1A ground, white label
        Text,           // no ground, grey label
    };
    struct Look {
        Kind kind = Kind::Filled;
        int height = 48;
        int ringDiameter = 20;
        std::optional<QColor> ringColor; // default: the label's colour
        double disabledOpacity = 0.5;    // how a disabled button is drawn
        std::optional<QString> glyph;    // a leading Material glyph
        kit::TextStyle label{14, 700, 0.5, kit::ColorToken::TextPrimary};
    };

    AccountButton(const QString& text, Look look, QWidget* parent = nullptr);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] kit::ProgressRing* ring() const { return m_ring; }
    [[nodiscard]] const Look& look() const { return m_look; }
    // The opacity the button is drawn with now (it fades between enabled and disabled over 200 ms).
    [[nodiscard]] double drawnOpacity() const { return m_opacity.value(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QColor labelColor() const;
    void placeRing();

    Look m_look;
    bool m_busy = false;
    kit::ProgressRing* m_ring = nullptr;
    kit::Animation m_opacity{1.0};
};

// A painted check box: the accent with a white tick while checked, else a dark box with a grey border; the change
// fades over 200 ms.
class CheckMark : public QWidget {
    Q_OBJECT
public:
    explicit CheckMark(int size, QWidget* parent = nullptr);

    void setChecked(bool checked);
    [[nodiscard]] bool isChecked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked = false;
    kit::Animation m_progress{0.0};
};

// A text that acts on a click (hand cursor): the links of the account pages.
class LinkText : public QWidget {
    Q_OBJECT
public:
    LinkText(const QString& text, const kit::TextStyle& style, bool underline, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] kit::TextLabel* label() const { return m_label; }
    // Sends a click as the pointer would (tests, keyboard).
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kit::TextLabel* m_label;
};

// A text field of the account forms with its error line: a leading glyph, an optional eye button that asks to show
// or hide the text, an optional match mark at the right, and an error line under the field. It tells when its
// value was first touched: a change of the text, a cursor move or a click into it.
class AccountField : public QWidget {
    Q_OBJECT
public:
    enum class Mark { None, Match, Mismatch };

    AccountField(const QString& leadingGlyph, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* edit() const { return m_edit; }
    [[nodiscard]] QString text() const { return m_edit->text(); }
    void setHint(const QString& hint) { m_edit->setPlaceholderText(hint); }
    // Shows (or hides, with none) the error line and the red border.
    void setError(const std::optional<QString>& error);
    [[nodiscard]] std::optional<QString> error() const;
    [[nodiscard]] kit::TextLabel* errorLabel() const { return m_error; }

    // Adds the eye button; eyeClicked() asks the owner to flip the state it then gives to setObscured.
    void enableEye();
    void setObscured(bool obscured);
    [[nodiscard]] bool isObscured() const { return m_edit->echoMode() == QLineEdit::Password; }
    [[nodiscard]] QAction* eyeAction() const { return m_eye; }

    void setMark(Mark mark);
    [[nodiscard]] Mark mark() const { return m_mark; }

signals:
    void touched();
    void submitted();
    void eyeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    kit::TextLabel* m_error;
    QAction* m_eye = nullptr;
    QAction* m_markAction = nullptr;
    Mark m_mark = Mark::None;
};

} // namespace app::frame
