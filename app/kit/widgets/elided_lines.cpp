/*
 * Wraps text through QTextLayout one line at a time and, on the last permitted line, elides
 * everything that is left.
 */
#include "kit/widgets/elided_lines.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace app::kit {

QString elideToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    if (maxLines < 1 || width <= 0) {
        return {};
    }
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 1 this already holds for the first line, so the whole text is elided.
        if (lines.size() == maxLines - 1) {
            // Reaches to the end of the text, not of this line, so overflow shows as an ellipsis;
            // a fitting rest stays unchanged.
            const QString rest = flat.mid(line.textStart()).trimmed();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

} // namespace app::kit
