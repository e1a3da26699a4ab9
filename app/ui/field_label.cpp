/*
 * Passes the form label style to the base and sets an object name.
 */
#include "ui/field_label.h"

namespace app::frame {

FieldLabel::FieldLabel(const QString& text, QWidget* parent) : kit::TextLabel(text, kit::FieldLabelStyle{}.text, parent)
{
    setObjectName(QStringLiteral("FieldLabel"));
}

} // namespace app::frame
