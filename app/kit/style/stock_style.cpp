/*
 * Turns the theme's colour tokens and text scale into one Qt style sheet, and builds the buttons
 * that its variant rules match. applyStockStyle() puts the sheet on a root widget and Qt cascades
 * it to the descendants, so the buttons get their colours only below such a root. Sheet and button
 * fonts follow Theme::changed; a field's error state travels through a dynamic property that the
 * sheet's selectors read.
 */
#include "kit/style/stock_style.h"

#include "kit/style/fonts.h"
#include "kit/style/theme.h"

#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace app::kit {

namespace {
// Alpha is written as 0..255, a form Qt style sheets accept: 0xFFB388FF becomes "rgba(179, 136,
// 255, 255)".
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

void applyButtonFont(QPushButton* button, bool raised)
{
    // The sheet's button rules set no font, so it comes from here. At text scale 1.5 a raised
    // button gets 20 px (19.5 rounded) and 2.25 px spacing.
    button->setFont(raised ? theme().font(13, 700, 1.5) : theme().font(13, 400, 0.0));
}

QPushButton* makeButton(const QString& text, QWidget* parent, bool raised)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", raised ? QStringLiteral("raised") : QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    applyButtonFont(button, raised);
    // The button is the context object, so Qt drops the connection when the button is destroyed.
    QObject::connect(&theme(), &Theme::changed, button, [button, raised] { applyButtonFont(button, raised); });
    return button;
}
} // namespace

QString stockStyleSheet()
{
    const Theme& t = theme();
    const QString text = rgba(t.color(ColorToken::TextPrimary));
    const QString fill = rgba(t.color(ColorToken::FieldFill));
    const QString border = rgba(t.color(ColorToken::FieldBorder));
    const QString accent = rgba(t.color(ColorToken::Accent));
    const QString danger = rgba(t.color(ColorToken::Danger));
    const QString disabled = rgba(t.color(ColorToken::FieldDisabled));
    const QString tertiary = rgba(t.color(ColorToken::TextTertiary));
    const QString secondary = rgba(t.color(ColorToken::TextSecondary));
    const QString raised = rgba(t.color(ColorToken::RaisedButton));
    const QString outline = rgba(t.color(ColorToken::Outline));
    const QString family = textFontFamily();
    const int fieldPx = t.textPx(14);
    const QString tipBackground = rgba(palette::withOpacity(palette::kGrey26, 0.9));
    const int tipPx = t.textPx(12);

    // The first arg() call fills %1 to %11 in one pass; each later call fills the lowest number
    // left, so the order of the calls decides %12, %13 and %14. The error rule follows the focus
    // rule with equal specificity, so a focused field in error keeps its red border; the disabled
    // rule comes later still and wins over both.
    return QStringLiteral(
               "QLineEdit, QTextEdit, QPlainTextEdit {"
               " background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 15px;"
               " font-family: \"%11\"; font-size: %12px; selection-background-color: %4; selection-color: black; }"
               "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1px solid %4; }"
               "QLineEdit[error=\"true\"], QTextEdit[error=\"true\"], QPlainTextEdit[error=\"true\"] { border: 1px "
               "solid %5; }"
               "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { border: 1px solid %6; color: %7; }"
               "QPushButton[variant=\"raised\"] { background: %8; color: black; border: none; border-radius: 8px;"
               " padding: 0px 16px; }"
               "QPushButton[variant=\"raised\"]:disabled { background: %6; color: %7; }"
               "QPushButton[variant=\"outlined\"] { background: transparent; color: %9; border: 1px solid %10;"
               " border-radius: 8px; padding: 0px 16px; }"
               "QPushButton[variant=\"outlined\"]:disabled { color: %7; border: 1px solid %6; }"
               "QToolTip { background: %13; color: %2; border: 1px solid %3; border-radius: 4px; padding: 4px 8px;"
               " font-family: \"%11\"; font-size: %14px; }"
               "QScrollBar:vertical, QScrollBar:horizontal { width: 0px; height: 0px; background: transparent; }")
        .arg(fill, text, border, accent, danger, disabled, tertiary, raised, secondary, outline, family)
        .arg(fieldPx)
        .arg(tipBackground)
        .arg(tipPx);
}

void applyStockStyle(QWidget* root)
{
    QPalette palette = root->palette();
    // The sheet has no rule for placeholder text, so the palette carries its colour. The token is
    // fixed, so theme changes need not renew it.
    palette.setColor(QPalette::PlaceholderText, theme().color(ColorToken::TextTertiary));
    root->setPalette(palette);
    root->setStyleSheet(stockStyleSheet());
    // A repeated call renews palette and sheet but must not connect again, or each theme change
    // would rebuild the sheet once per call.
    if (root->property("stockStyleBound").toBool()) {
        return;
    }
    root->setProperty("stockStyleBound", true);
    QObject::connect(&theme(), &Theme::changed, root, [root] { root->setStyleSheet(stockStyleSheet()); });
}

QPushButton* makeRaisedButton(const QString& text, QWidget* parent)
{
    return makeButton(text, parent, true);
}

QPushButton* makeOutlinedButton(const QString& text, QWidget* parent)
{
    return makeButton(text, parent, false);
}

void setFieldError(QWidget* field, bool error)
{
    // An unset property reads as false, so clearing a field that never had an error does nothing.
    if (field->property("error").toBool() == error) {
        return;
    }
    field->setProperty("error", error);
    // Qt matches property selectors when it polishes a widget, so the new border needs a fresh
    // polish.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

} // namespace app::kit
