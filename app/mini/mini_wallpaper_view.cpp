/*
 * Lays out one wallpaper as a scrolling column and keeps its button in sight by shrinking the
 * preview when the column is too tall. The wallpaper is fixed at construction; later changes touch
 * only the fade, the button's language and the preview's size. An event filter watches the scroll
 * viewport and the content, and either one changing its needs leads to fitPreview, which sets how
 * much height the card gives up. One opacity animation drives the fade of the scrolling part.
 */
#include "mini/mini_wallpaper_view.h"

#include "kit/style/fonts.h"
#include "kit/style/theme.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/text_label.h"
#include "mini/mini_texts.h"
#include "mini/mini_wallpaper_parts.h"
#include "ui/full_window_screen.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::catalogue {

MiniWallpaperView::MiniWallpaperView(services::WallpaperModel wallpaper, bool switching,
                                     kit::Observable<bool>& autoplay, std::function<void()> previous,
                                     std::function<void()> next, std::function<void(services::WallpaperModel)> apply,
                                     int itemCount, QWidget* parent)
    : QWidget(parent), m_wallpaper(std::move(wallpaper)), m_opacity(switching ? 0.0 : 1.0)
{
    setObjectName(QStringLiteral("MiniWallpaperView"));
    // The animation is a member and also a child. Members are destroyed before QObject deletes its
    // children, and the animation removes itself from the list then, so it is not deleted twice.
    m_opacity.setParent(this);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new kit::TextLabel(QStringLiteral("Dusklane"),
                                         kit::TextStyle{22, 900, 0.0, kit::ColorToken::TextPrimary}, content));
    column->addWidget(
        new kit::TextLabel(QStringLiteral("Studio"), kit::TextStyle{22, 900, 0.0, kit::ColorToken::Accent}, content));
    column->addSpacing(26);
    m_preview = new WallpaperPreviewCard(m_wallpaper, autoplay, content);
    column->addWidget(m_preview);
    column->addSpacing(20);
    m_title =
        new kit::TextLabel(m_wallpaper.title, kit::TextStyle{19, 700, 0.0, kit::ColorToken::TextPrimary}, content);
    // A long title takes more lines and so makes the column taller, one of the cases fitPreview
    // makes up for.
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(6);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    auto* glyph = new QLabel(kit::materialIcon(QStringLiteral("local_offer")), content);
    glyph->setFont(kit::iconFont(14));
    kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextSecondary));
    line->addWidget(glyph, 0, Qt::AlignVCenter);
    m_subtitle = new kit::TextLabel(subtitleFor(m_wallpaper),
                                    kit::TextStyle{14, 400, 0.0, kit::ColorToken::TextSecondary}, content);
    line->addWidget(m_subtitle, 1, Qt::AlignVCenter);
    column->addLayout(line);
    column->addSpacing(12);
    m_chips = new WallpaperChipRow(m_wallpaper, content);
    column->addWidget(m_chips);
    column->addSpacing(16);
    // The closure owns a copy of the wallpaper and passes that on, so it does not depend on this
    // view's member. The label is empty until the end of the constructor.
    m_apply = new PrimaryActionButton(
        QString(),
        [apply = std::move(apply), wallpaper = m_wallpaper] {
            if (apply) {
                apply(wallpaper);
            }
        },
        content);
    m_apply->setObjectName(QStringLiteral("MiniApplyButton"));
    column->addWidget(m_apply);
    column->addStretch(1);

    m_content = content;
    m_body = new frame::PageScrollBody(content, kPadding, this);
    m_body->setObjectName(QStringLiteral("content_") + m_wallpaper.id);
    frame::makeTransparent(m_body);
    // Sets the starting opacity by hand, so a view created in the middle of a switch begins
    // invisible instead of flashing up.
    kit::setWidgetOpacity(m_body, m_opacity.value());
    connect(&m_opacity, &kit::Animation::valueChanged, this,
            [this](double value) { kit::setWidgetOpacity(m_body, value); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_body, 1);
    // The bar sits beside the scrolling body, not in it, so it neither scrolls nor fades. With one
    // item or none the two callbacks are dropped and m_bar stays null.
    if (itemCount > 1) {
        m_bar = new PrevNextBar(std::move(previous), std::move(next), this);
        layout->addWidget(m_bar);
    }
    m_apply->setText(frame::viewLocalizations(this).text(mini_texts::kApply));
    // Installed last, because eventFilter reads m_body, m_content and m_preview, which must be set
    // by then.
    m_body->viewport()->installEventFilter(this);
    m_content->installEventFilter(this);
}

bool MiniWallpaperView::eventFilter(QObject* watched, QEvent* event)
{
    // A viewport resize changes the room there is; a layout request on the content means the
    // height it wants may have changed. The event is passed on either way, so the normal layout
    // still runs.
    if ((watched == m_body->viewport() && event->type() == QEvent::Resize) ||
        (watched == m_content && event->type() == QEvent::LayoutRequest)) {
        fitPreview();
    }
    return QWidget::eventFilter(watched, event);
}

void MiniWallpaperView::fitPreview()
{
    // The sizes around the card are fixed; when a wrapped title or chip row makes the content taller than the
    // view, the card gives up that height, so "Set as Wallpaper" is not cut off by the bar below. Past what the
    // card can give, the content scrolls.
    const QSize view = m_body->viewport()->size();
    const int columnWidth = view.width() - kPadding.left() - kPadding.right();
    // Before the first real layout the view can have no usable size, and measuring against it
    // would shrink the card for nothing.
    if (columnWidth <= 0 || view.height() <= 0) {
        return;
    }
    const int column = m_content->layout()->totalHeightForWidth(columnWidth);
    // Puts the card back to its full height in the sum, so the result does not depend on what was
    // given up before. With a view of 340 x 500, a column of 480 and a card at 140 of 164, full is
    // 504 and the card must give up 504 + 36 - 500 = 40. The next run finds a column of 464 with a
    // card of 124, again gets 504 and 40, and settles.
    const int full = column - m_preview->heightForWidth(columnWidth) + m_preview->fullHeightForWidth(columnWidth);
    // When there is room to spare the amount is negative, which the card treats as zero and
    // returns to full width.
    m_preview->setHeightGivenUp(full + kPadding.top() + kPadding.bottom() - view.height());
}

void MiniWallpaperView::setSwitching(bool switching)
{
    m_opacity.animateTo(switching ? 0.0 : 1.0, kFade, kit::curves::easeInOut());
}

QString MiniWallpaperView::subtitleFor(const services::WallpaperModel& wallpaper)
{
    // Unlike the chips, this line shows the first tag alone and in its own case.
    if (!wallpaper.tags.empty()) {
        return wallpaper.tags.front().name;
    }
    if (wallpaper.category) {
        return wallpaper.category->name;
    }
    return QStringLiteral("—");
}

void MiniWallpaperView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Only the button's caption is translated here: title and subtitle come from the
        // wallpaper's data, and the bar handles its own language change.
        m_apply->setText(frame::viewLocalizations(this).text(mini_texts::kApply));
        m_apply->update();
    }
}

} // namespace app::catalogue
