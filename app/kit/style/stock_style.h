#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace app::kit {

// The style sheet of the stock controls, generated from the theme's tokens at the current accent and text scale:
// text fields (filled #141414, 8 px corners, 16 px content padding; border #262626, the accent when focused,
// #F44336 with the property error=true, #1A1A1A when disabled), raised buttons (variant="raised": #E5E5E5, black
// 13 px bold text, 8 px corners) and outlined buttons (variant="outlined": #737373 13 px text, 1 px #333333
// outline, 8 px corners), tool tips, and scroll bars hidden.
[[nodiscard]] QString stockStyleSheet();

// Sets the stock style sheet on `root` (usually the window's root widget) and renews it whenever the theme changes.
void applyStockStyle(QWidget* root);

// Buttons of the two stock kinds, with the theme's font (letter spacing 1.5 for raised), renewed on theme changes.
[[nodiscard]] QPushButton* makeRaisedButton(const QString& text, QWidget* parent = nullptr);
[[nodiscard]] QPushButton* makeOutlinedButton(const QString& text, QWidget* parent = nullptr);

// Marks a text field as showing an error (red border) or not.
void setFieldError(QWidget* field, bool error);

} // namespace app::kit
