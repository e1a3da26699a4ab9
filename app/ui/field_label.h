#pragma once

#include "kit/style/styles.h"
#include "kit/widgets/text_label.h"

namespace app::frame {

// The label above a form field: the text exactly as given (no change of case), #737373, 11 px, semi-bold, letter
// spacing 1.0.
class FieldLabel : public kit::TextLabel {
    Q_OBJECT
public:
    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace app::frame
