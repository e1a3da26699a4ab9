/*
 * Shows one wallpaper in a modal box: its picture on the left, and its title, type, tags and two
 * action buttons on the right. Both buttons follow a single state that refreshButtons() works out
 * from the running-install flag and the installed library. Signals from the library, the flag and
 * the settings lead back to that method, so the actions only change the data and never restyle a
 * button themselves. Installing is a coroutine that can outlast the dialog, so it checks that the
 * dialog still exists before touching it again. The small widgets ahead of the dialog measure
 * their own wrapped text, which lets the box grow in height when the text needs it.
 */
#include "catalogue/cards/wallpaper_details_dialog.h"

#include "catalogue/cards/wallpaper_card.h"
#include "kit/core/log.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/elided_lines.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/text_label.h"
#include "services/library/installed_controller.h"
#include "services/settings/settings_controller.h"
#include "workspace/wallpaper_actions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace app::catalogue {

using kit::palette::withOpacity;
using services::WallpaperModel;

// The three strings of each text are English, Portuguese and Spanish, in that order.
const services::LocalizedText WallpaperDetailsDialog::kDownloadingText{"Downloading...", "Baixando...",
                                                                       "Descargando..."};
const services::LocalizedText WallpaperDetailsDialog::kRemoveText{"Remove from Library", "Remover",
                                                                  "Eliminar de la Biblioteca"};
const services::LocalizedText WallpaperDetailsDialog::kAddText{"Add to Library", "Adicionar à Biblioteca",
                                                               "Agregar a la Biblioteca"};
const services::LocalizedText WallpaperDetailsDialog::kApplyText{"Set as Wallpaper", "Definir como Fundo",
                                                                 "Establecer como Fondo de Pantalla"};
const services::LocalizedText WallpaperDetailsDialog::kDownloadFirstText{
    "Download before applying", "Baixe antes de aplicar", "Descarga antes de aplicar"};
const services::LocalizedText WallpaperDetailsDialog::kTagsLabel{"Type", "Tipo", "Tipo"};

namespace {

// The size of the visible box; the widget itself is larger by the shadow room on both sides, 848
// by 548.
constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr int kShadow = 24; // room around the box for its shadow
constexpr int kRadius = 20;

const char* const kCredit = "by Studio Orvane";
const char* const kTypeLabel = "Tipo";

// Leaves the icon font and the glyph's colour set on the painter, so a caller that draws text
// afterwards has to set its own font and pen.
void drawGlyph(QPainter& painter, const QRectF& box, const char* name, int px, const QColor& color)
{
    painter.setFont(kit::iconFont(px));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, kit::materialIcon(QString::fromLatin1(name)));
}

// Chips that wrap onto more lines, 8 apart both ways.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(QStringList chips, QWidget* parent = nullptr) : QWidget(parent), m_chips(std::move(chips))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Runs the same layout as paintEvent(), so the height a parent layout reserves matches the
    // lines that are drawn.
    [[nodiscard]] int heightForWidth(int width) const override { return layoutChips(width).second; }
    [[nodiscard]] QSize sizeHint() const override
    {
        // One line of every chip.
        const QFontMetricsF metrics(font());
        double w = 0;
        for (const QString& chip : m_chips) {
            // Each chip takes its text width plus 21 for its sides and 8 for the gap; the last gap
            // is taken off below. Texts of 30 and 45 give 59 + 74 - 8 = 125, exactly the width at
            // which layoutChips() still keeps both on one line.
            w += std::ceil(metrics.horizontalAdvance(chip)) + 21 + 8;
        }
        const int width = std::max(40, static_cast<int>(w) - 8);
        return {width, heightForWidth(width)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {40, kChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        const auto [boxes, height] = layoutChips(width());
        for (int i = 0; i < m_chips.size() && i < boxes.size(); ++i) {
            const QRectF box = boxes[i];
            painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
            painter.setBrush(withOpacity(kit::palette::kWhite, 0.06));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter.setPen(withOpacity(kit::palette::kWhite, 0.85));
            const QFontMetricsF metrics(font());
            // The box is 21 wider than the rounded-up text and only 20 is taken off here, so a
            // chip at its natural width is not cut. The ellipsis appears only on a chip that was
            // narrowed to the line.
            painter.drawText(box, Qt::AlignCenter, metrics.elidedText(m_chips[i], Qt::ElideRight, box.width() - 20));
        }
    }

private:
    static constexpr int kChipHeight = 30;

    // Hides QWidget::font(), so measuring and painting both use the theme's font, asked for anew
    // on each call.
    [[nodiscard]] QFont font() const { return kit::theme().font(12, 500); }

    [[nodiscard]] std::pair<QList<QRectF>, int> layoutChips(int width) const
    {
        const QFontMetricsF metrics(font());
        QList<QRectF> boxes;
        double x = 0;
        double y = 0;
        for (const QString& chip : m_chips) {
            // A chip wider than the line is narrowed to it, but the limit never drops below 40,
            // even when the width is still zero.
            const double w = std::min<double>(std::ceil(metrics.horizontalAdvance(chip)) + 21, std::max(40, width));
            // The test on x keeps a chip that opens a line where it is, so no empty line can
            // appear. At width 200, chips of 90, 100 and 60 go to x = 0 and 98 (ending at 198),
            // and the third, which would end at 266, moves to y = 38; the height is then 68.
            if (x > 0 && x + w > width) {
                x = 0;
                y += kChipHeight + 8;
            }
            boxes.append(QRectF(x, y, w, kChipHeight));
            x += w + 8;
        }
        // Without chips the flow takes no height at all, rather than one empty line.
        return {boxes, m_chips.isEmpty() ? 0 : static_cast<int>(y) + kChipHeight};
    }

    QStringList m_chips;
};

// The title from the top of its row: at most two lines, the second cut with an ellipsis when it needs more.
class DetailsTitle : public kit::TextLabel {
public:
    explicit DetailsTitle(QString title, QWidget* parent = nullptr)
        : kit::TextLabel(kit::TextStyle{24, 700}, parent), m_title(std::move(title))
    {
        setObjectName(QStringLiteral("DetailsTitle"));
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The title's natural width is ignored, so a long title cannot widen its column; it takes
        // what the row gives and wraps inside it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        refit();
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Measures the text as it would be cut at the asked width, not the text now in the label,
    // which was cut for the current width.
    [[nodiscard]] int heightForWidth(int width) const override { return linesHeight(shownAt(width)); }
    [[nodiscard]] QSize sizeHint() const override { return {QLabel::sizeHint().width(), heightForWidth(width())}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, linesHeight(QStringLiteral("X"))}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        kit::TextLabel::resizeEvent(event);
        refit();
    }
    void changeEvent(QEvent* event) override
    {
        kit::TextLabel::changeEvent(event);
        // Another font moves the line breaks and the ellipsis, so the cut has to be made again
        // from the full title.
        if (event->type() == QEvent::FontChange) {
            refit();
        }
    }

private:
    static constexpr int kMaxLines = 2;

    [[nodiscard]] QString shownAt(int width) const { return kit::elideToLines(m_title, font(), width, kMaxLines); }
    [[nodiscard]] int linesHeight(const QString& lines) const
    {
        const QString measured = lines.isEmpty() ? QStringLiteral("X") : lines;
        // No wrap flag is passed and the rectangle is huge, so only line breaks already in the
        // text add height. An empty title is measured as one letter and keeps the height of a
        // line.
        return fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, measured).height();
    }
    void refit()
    {
        const QString shown = shownAt(std::max(1, width()));
        // The label holds the cut text while m_title keeps the full one, so a wider row can bring
        // words back. Setting the text only when it differs also ends the round of resize, refit
        // and new layout once the cut is stable.
        if (shown != text()) {
            setText(shown);
            updateGeometry();
        }
    }

    QString m_title;
};

// A round button that runs its action when the left button is released inside it; moving off
// before the release cancels the click.
class Cross : public QWidget {
public:
    Cross(std::function<void()> tap, QWidget* parent) : QWidget(parent), m_tap(std::move(tap))
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("DetailsClose"));
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    // Accepting the press makes this widget the receiver of the release; an ignored press would
    // pass to the parent and the click would never arrive here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The action comes last because it may close the dialog that owns this widget, so no
            // member is used after it.
            m_tap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(kit::palette::kWhite, m_hovered ? 0.12 : 0.06));
        painter.drawEllipse(QRectF(rect()));
        drawGlyph(painter, QRectF(rect()), "close", 18, withOpacity(kit::palette::kWhite, 0.85));
    }

private:
    std::function<void()> m_tap;
    bool m_hovered = false;
};

} // namespace

// A full-width 48-pixel action button: a glyph (or a spinner) and a text, in one of three looks.
class DetailsButton : public QWidget {
public:
    enum class Look { Light, Dark, Accent };

    DetailsButton(std::function<void()> tap, QWidget* parent) : QWidget(parent), m_tap(std::move(tap))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        m_spinner = new kit::Spinner(this);
        m_spinner->setDiameter(18);
        m_spinner->setStrokeWidth(2);
        m_spinner->hide();
    }

    // Sets the whole look in one call, so no part of the previous state stays behind. The new text
    // may wrap onto another number of lines, so the layout is told as well as the painter.
    void set(const QString& glyph, const QString& text, Look look, bool enabled, bool spinning)
    {
        m_glyph = glyph;
        m_text = text;
        m_look = look;
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_spinner->setVisible(spinning);
        m_spinner->setColor(look == Look::Dark ? QColor(Qt::white) : QColor(Qt::black));
        updateGeometry();
        update();
    }
    [[nodiscard]] QString text() const { return m_text; }

    // 48 high; a text too long for one line at the button's width (a long language, a large text scale) wraps and
    // the button grows. (Its height follows its current width, as the column gives every button the same width.)
    [[nodiscard]] QSize sizeHint() const override
    {
        // Before the first layout the width is 0, so 192 is used for measuring. Text 17 high needs
        // 17 + 16 = 33 and stays at the minimum of 48; wrapped text 40 high gives 56.
        const int width = this->width() > 0 ? this->width() : kMinHeight * 4;
        const QRectF text = textBounds(width);
        return {kMinHeight * 4, std::max(kMinHeight, static_cast<int>(std::ceil(text.height())) + 2 * kTextMargin)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {kMinHeight, sizeHint().height()}; }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        placeSpinner();
        // The height hint depends on the width alone. Answering height changes too would ask for a
        // new layout after each one that merely made the button taller.
        if (event->size().width() != event->oldSize().width()) {
            updateGeometry();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill;
        QColor ink;
        QColor border = Qt::transparent;
        switch (m_look) {
        case Look::Light:
            fill = Qt::white;
            ink = Qt::black;
            break;
        case Look::Dark:
            fill = QColor::fromRgba(kit::palette::kGrey1A);
            ink = Qt::white;
            border = withOpacity(kit::palette::kWhite, 0.3);
            break;
        case Look::Accent:
            fill = services::SettingsController::instance().accentColor();
            ink = Qt::black;
            break;
        }
        // Comes after the choice of look so that it overrides the ink of all three: the fill loses
        // half its opacity and the text turns to the secondary colour.
        if (!isEnabled()) {
            fill.setAlphaF(fill.alphaF() * 0.5f);
            ink = kit::theme().color(kit::ColorToken::TextSecondary);
        }
        painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const QRectF text = textBounds(width());
        // Glyph (18), gap (10) and text are centred as one group. At width 280 with text 120 wide
        // the group is 148, so the glyph starts at 66 and the text at 66 + 28 = 94, leaving 66 on
        // the right.
        const double total = 18 + 10 + text.width();
        const double left = (width() - total) / 2.0;
        m_glyphBox = QRectF(left, (height() - 18) / 2.0, 18, 18);
        // The spinner takes the glyph's place, so the two are never drawn over each other.
        if (!m_spinner->isVisible()) {
            drawGlyph(painter, m_glyphBox, m_glyph.toLatin1().constData(), 18, ink);
        }
        painter.setFont(textFont());
        painter.setPen(ink);
        // The box is one pixel wider than the measured text, so rounding does not push the last
        // word onto another line.
        painter.drawText(QRectF(left + 28, 0, text.width() + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
        placeSpinner();
    }

private:
    static constexpr int kMinHeight = 48;
    static constexpr int kTextMargin = 8;
    // The side room around glyph and text.
    static constexpr double kSides = 72.0;

    [[nodiscard]] static QFont textFont() { return kit::theme().font(14, 600); }
    // The text's box at `width`, wrapped at words when it does not fit on one line.
    [[nodiscard]] QRectF textBounds(int width) const
    {
        // Wrapping starts when the text is wider than the button less its sides: a button 280 wide
        // leaves 208 for the text. The floor of 1 keeps the room positive while the button is
        // narrower than its sides.
        const double room = std::max(1.0, width - kSides);
        return QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, m_text);
    }

    void placeSpinner()
    {
        // The box is worked out while painting and is empty until then, so a resize before the
        // first paint leaves the spinner alone; paintEvent() places it afterwards.
        if (!m_glyphBox.isEmpty()) {
            m_spinner->setGeometry(m_glyphBox.toAlignedRect());
        }
    }

    std::function<void()> m_tap;
    QString m_glyph;
    QString m_text;
    Look m_look = Look::Light;
    kit::Spinner* m_spinner = nullptr;
    QRectF m_glyphBox;
};

// Falls back from the tag names to the category's name and then to a dash, so the list always has
// at least one chip and the label above it never stands over nothing.
QStringList WallpaperDetailsDialog::tagChips(const WallpaperModel& wallpaper)
{
    QStringList chips;
    for (const auto& tag : wallpaper.tags) {
        chips.append(tag.name);
    }
    if (chips.isEmpty()) {
        chips.append(wallpaper.category ? wallpaper.category->name : QStringLiteral("—"));
    }
    return chips;
}

WallpaperDetailsDialog::WallpaperDetailsDialog(WallpaperModel wallpaper, QWidget* parent)
    : kit::OverlayDialog(parent), m_wallpaper(std::move(wallpaper))
{
    setObjectName(QStringLiteral("WallpaperDetailsDialog"));
    // 800 by 500 where the window has room; in a smaller window the box keeps its shadow's room as its margin and
    // shrinks to fit, so it stays whole and centred.
    setMaximumWidth(kWidth + 2 * kShadow);
    setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kShadow, kShadow, kShadow, kShadow);
    row->setSpacing(0);

    // Left: the picture, 24 from the edges.
    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(24, 24, 24, 24);
    // The stretches above and below the card keep it centred in height, as its own height follows
    // from its width.
    m_card = new WallpaperCard(WallpaperCardOptions::detailsDialog(), left);
    m_card->setWallpaper(m_wallpaper);
    // A click on the picture does nothing here, since the details are already open; a long press
    // falls back to this same empty action.
    m_card->setOnTap([](WallpaperCard&) {});
    leftColumn->addStretch(1);
    leftColumn->addWidget(m_card);
    leftColumn->addStretch(1);
    // The stretch factors 5 and 4 share the box's width: of 800, about 444 go to the picture and
    // 356 to the text, as long as neither side needs more.
    row->addWidget(left, 5);

    // Right: title, credit, the two info columns, then the buttons at the bottom; 40 from the edges.
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    titleRow->addWidget(new DetailsTitle(m_wallpaper.title), 1, Qt::AlignTop);
    m_close = new Cross([this] { dismiss(); }, right);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    column->addSpacing(6);
    column->addWidget(
        new kit::TextLabel(QString::fromUtf8(kCredit), kit::TextStyle{13, 400, 0, kit::ColorToken::TextSecondary}));
    column->addSpacing(24);

    auto* info = new QHBoxLayout();
    info->setSpacing(24);
    auto* typeColumn = new QVBoxLayout();
    typeColumn->setSpacing(8);
    typeColumn->addWidget(
        new kit::TextLabel(QString::fromUtf8(kTypeLabel), kit::TextStyle{12, 500, 0, kit::ColorToken::TextSecondary}));
    const bool video = m_wallpaper.type == services::WallpaperTypeEnum::video;
    auto* typeChip = new ChipFlow({video ? QStringLiteral("Video") : QStringLiteral("Imagem")});
    typeChip->setObjectName(QStringLiteral("DetailsTypeChips"));
    // The type chip keeps its one-line width, while the tag flow below ignores its own and wraps
    // in whatever is left of the row.
    typeChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    typeColumn->addWidget(typeChip);
    typeColumn->addStretch(1);
    info->addLayout(typeColumn, 0);
    auto* tagsColumn = new QVBoxLayout();
    tagsColumn->setSpacing(8);
    m_tagsLabel = new kit::TextLabel(QString(), kit::TextStyle{12, 500, 0, kit::ColorToken::TextSecondary});
    tagsColumn->addWidget(m_tagsLabel);
    auto* tagChipsFlow = new ChipFlow(tagChips(m_wallpaper));
    tagChipsFlow->setObjectName(QStringLiteral("DetailsTagChips"));
    tagChipsFlow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tagsColumn->addWidget(tagChipsFlow);
    tagsColumn->addStretch(1);
    info->addLayout(tagsColumn, 1);
    column->addLayout(info);
    column->addStretch(1);

    // The returned task is dropped on purpose of the click being fire-and-forget: a QCoro task
    // starts at once and runs on without a holder.
    m_library = new DetailsButton([this] { toggleLibrary(); }, right);
    m_library->setObjectName(QStringLiteral("DetailsLibraryButton"));
    column->addWidget(m_library);
    column->addSpacing(12);
    m_apply = new DetailsButton([this] { apply(); }, right);
    m_apply->setObjectName(QStringLiteral("DetailsApplyButton"));
    column->addWidget(m_apply);
    row->addWidget(right, 4);

    // Three sources can change the buttons: the set of installed wallpapers, this dialog's install
    // flag, and the settings, from which the accent colour is read on each paint. Having the
    // dialog as receiver ends the connections when it is destroyed.
    connect(&services::InstalledController::instance().installedWallpapers(), &kit::ObservableSignal::changed, this,
            &WallpaperDetailsDialog::refreshButtons);
    connect(&m_isInstalling, &kit::ObservableSignal::changed, this, &WallpaperDetailsDialog::refreshButtons);
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this,
            [this] { retranslate(); });
    // Gives the label and both buttons their first texts and sets m_state, on which the click
    // handlers depend.
    retranslate();
}

QWidget* WallpaperDetailsDialog::libraryButton() const
{
    return m_library;
}

QWidget* WallpaperDetailsDialog::applyButton() const
{
    return m_apply;
}

QString WallpaperDetailsDialog::libraryButtonText() const
{
    return m_library->text();
}

QString WallpaperDetailsDialog::applyButtonText() const
{
    return m_apply->text();
}

bool WallpaperDetailsDialog::libraryButtonEnabled() const
{
    return m_library->isEnabled();
}

bool WallpaperDetailsDialog::applyButtonEnabled() const
{
    return m_apply->isEnabled();
}

void WallpaperDetailsDialog::retranslate()
{
    const auto l10n = services::AppLocalizations::current();
    m_tagsLabel->setText(l10n.text(kTagsLabel));
    refreshButtons();
}

void WallpaperDetailsDialog::changeEvent(QEvent* event)
{
    kit::OverlayDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void WallpaperDetailsDialog::refreshButtons()
{
    const auto l10n = services::AppLocalizations::current();
    const bool installed = services::InstalledController::instance().isInstalled(m_wallpaper);
    // A running install wins over the library's answer, so the buttons stay locked until the flag
    // is cleared, even if the library already lists the wallpaper.
    m_state = m_isInstalling.value() ? ButtonState::Installing
                                     : (installed ? ButtonState::Installed : ButtonState::NotInstalled);
    using Look = DetailsButton::Look;
    const QString applyGlyph = QStringLiteral("wallpaper");
    // The apply button is enabled only for an installed wallpaper; in the other two states its
    // text says to download first. The library button is locked only while installing.
    switch (m_state) {
    case ButtonState::Installing:
        m_library->set(QStringLiteral("download"), l10n.text(kDownloadingText), Look::Light, false, true);
        m_apply->set(applyGlyph, l10n.text(kDownloadFirstText), Look::Accent, false, false);
        break;
    case ButtonState::Installed:
        m_library->set(QStringLiteral("delete_outline"), l10n.text(kRemoveText), Look::Dark, true, false);
        m_apply->set(applyGlyph, l10n.text(kApplyText), Look::Accent, true, false);
        break;
    case ButtonState::NotInstalled:
        m_library->set(QStringLiteral("add"), l10n.text(kAddText), Look::Light, true, false);
        m_apply->set(applyGlyph, l10n.text(kDownloadFirstText), Look::Accent, false, false);
        break;
    }
}

QCoro::Task<> WallpaperDetailsDialog::toggleLibrary()
{
    auto& library = services::InstalledController::instance();
    // The copy lives in the coroutine, so the library's work does not depend on a member of a
    // dialog that may be closed in the meantime.
    const WallpaperModel wallpaper = m_wallpaper;
    const kit::LivenessGuard alive(this);
    if (m_state == ButtonState::Installing) {
        co_return;
    }
    // Removing does not touch the install flag; the buttons change when the library reports its
    // new list.
    if (m_state == ButtonState::Installed) {
        auto removing = library.uninstall(wallpaper);
        co_await std::move(removing);
        co_return;
    }
    // Set before the wait, so the change signal moves m_state to Installing and a second click
    // returns at the check above.
    m_isInstalling.set(true);
    try {
        auto installing = library.install(wallpaper);
        co_await std::move(installing);
    } catch (const std::exception& error) {
        // InstalledController keeps the failure text for the pages; the dialog shows nothing of its own.
        kit::logLine(QStringLiteral("[WallpaperDetailsDialog] ") + QString::fromUtf8(error.what()));
    }
    // Reached after a success and after a caught failure alike, so the buttons do not stay locked.
    // Clearing the flag makes refreshButtons() ask the library again, which shows the remove or
    // the add button accordingly.
    if (alive) {
        m_isInstalling.set(false);
    }
}

void WallpaperDetailsDialog::apply()
{
    if (m_state != ButtonState::Installed) {
        return;
    }
    // The QPointer turns null if the dialog is destroyed, so the action can tell that its context
    // is gone.
    workspace::WallpaperActions::setAsWallpaper(QPointer<QWidget>(this), m_wallpaper);
}

QSize WallpaperDetailsDialog::sizeHint() const
{
    const int width = kWidth + 2 * kShadow;
    return {width, heightForWidth(width)};
}

int WallpaperDetailsDialog::heightForWidth(int width) const
{
    // The larger of the fixed height and what the layout needs, its shadow margins included:
    // content that needs 520 still gives 548, while content that needs 600 gives 600.
    return std::max(kHeight + 2 * kShadow, layout() ? layout()->totalHeightForWidth(width) : 0);
}

void WallpaperDetailsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow: rings of falling opacity around the box, a little lower than it.
    for (int i = kShadow; i > 0; i -= 2) {
        const double t = 1.0 - static_cast<double>(i) / kShadow;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(kit::palette::kBlack, 0.05 * t));
        painter.drawRoundedRect(box.adjusted(-i, -i + 8, i, i + 8), kRadius + i, kRadius + i);
    }
    // Drawn after the rings, which are filled shapes, so the box covers their inner part. The
    // half-pixel inset puts the one-pixel border on pixel centres.
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void openWallpaperDetails(QWidget* context, const WallpaperModel& wallpaper)
{
    if (!context) {
        return;
    }
    // The dialog takes its own copy of the wallpaper, so the caller's record need not outlive this
    // call.
    kit::OverlayHost::of(context).showDialog(new WallpaperDetailsDialog(wallpaper));
}

} // namespace app::catalogue
