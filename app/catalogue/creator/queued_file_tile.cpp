/*
 * Draws the small tiles of the upload strip: one per queued file, with a status dot and a remove
 * button over its picture, and one for adding files. Data comes in through
 * QueuedFileTile::setItem(), which passes the item to the thumbnail and turns its status into the
 * dot's colour. Clicks go out through the callbacks given at construction; the tiles do not touch
 * the queue themselves. The parts of a file tile are placed by hand, without a layout, which works
 * because its size is fixed.
 */
#include "catalogue/creator/queued_file_tile.h"

#include "catalogue/creator/creator_panel_texts.h"
#include "catalogue/creator/upload_thumbnail.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace app::catalogue {

using services::UploadItemStatus;

// The switch has no default, so a compiler can warn when a new status is added without a choice
// here. Pending leaves the switch and ends as "no colour", which callers must handle as a case of
// its own.
std::optional<QColor> uploadStatusColor(UploadItemStatus status)
{
    switch (status) {
    case UploadItemStatus::uploading:
        return QColor::fromRgba(kit::palette::kAmber);
    case UploadItemStatus::success:
        return QColor::fromRgba(kit::palette::kGreen);
    case UploadItemStatus::error:
        return QColor::fromRgba(kit::palette::kRed);
    case UploadItemStatus::pending:
        break;
    }
    return std::nullopt;
}

namespace {

class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(8, 8);
        // Lets clicks on the dot through to what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Colour and visibility change together: without a colour the dot is hidden, not drawn in some
    // neutral tone.
    void setColor(std::optional<QColor> color)
    {
        m_color = color;
        setVisible(color.has_value());
        update();
    }
    [[nodiscard]] std::optional<QColor> color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_color) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    std::optional<QColor> m_color;
};

// Black at 70 % with a white cross.
class RemoveButton : public QWidget {
public:
    RemoveButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("QueuedFileRemove"));
    }

protected:
    // Taken here, so that pressing the button does not also count as a press on the tile below.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The test uses the whole 20 x 20 square, so the corners outside the drawn circle react
        // too. A release outside the square does nothing, which lets the user drag off to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::palette::withOpacity(kit::palette::kBlack, 0.7));
        painter.drawEllipse(QRectF(rect()));
        // The icon font has to be set before drawing, since the cross is a character of that font.
        painter.setFont(kit::iconFont(14));
        painter.setPen(QColor::fromRgba(kit::palette::kWhite));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kit::materialIcon(QStringLiteral("close")));
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

QueuedFileTile::QueuedFileTile(std::function<void()> onRemove, QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSize);
    setObjectName(QStringLiteral("QueuedFileTile"));
    // Created first, so the dot and the button, which are later siblings, lie above the picture.
    // The second size is twice the tile's 120 x 68.
    m_thumbnail = new UploadThumbnail(kSize, QSize(240, 136), 8, this);
    m_thumbnail->move(0, 0);
    m_dot = new StatusDot(this);
    m_dot->move(8, 8);
    // Hidden until setItem() brings a status that has a colour.
    m_dot->hide();
    m_remove = new RemoveButton(std::move(onRemove), this);
    // 120 - 20 - 4 = 96, which leaves 4 pixels free at the right edge, the same as at the top.
    m_remove->move(kSize.width() - 20 - 4, 4);
}

// The dot keeps a colour, not the item, so a later change of status shows only after another call.
void QueuedFileTile::setItem(const UploadItem& item)
{
    m_thumbnail->setItem(item);
    // The member is a plain QWidget because StatusDot is local to this source file. The cast holds
    // as long as the constructor puts nothing else into m_dot.
    static_cast<StatusDot*>(m_dot)->setColor(uploadStatusColor(item.status));
}

std::optional<QColor> QueuedFileTile::dotColor() const
{
    return static_cast<StatusDot*>(m_dot)->color();
}

AddFilesTile::AddFilesTile(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setFixedSize(QueuedFileTile::kSize);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("AddFilesTile"));
    // A repaint is enough after a theme change, because paintEvent() reads its colours afresh.
    // qOverload picks the update() without arguments from its overloads.
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    retranslate();
}

QString AddFilesTile::text() const
{
    return m_text;
}

void AddFilesTile::retranslate()
{
    // Kept as a member, so painting needs no lookup; update() is needed because no child label
    // would repaint itself.
    m_text = frame::viewLocalizations(this).text(creator_texts::kAddTile);
    update();
}

void AddFilesTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void AddFilesTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release within the tile, so a press that is dragged away does not call the callback.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
    }
}

void AddFilesTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor grey = kit::theme().color(kit::ColorToken::TextSecondary);
    painter.setPen(grey);
    painter.setFont(kit::iconFont(20));
    // The plus takes y 12 to 36 and the word y 38 to 56 of the 68 pixels, so the two do not
    // overlap.
    painter.drawText(QRectF(0, 12, width(), 24), Qt::AlignCenter, kit::materialIcon(QStringLiteral("add")));
    painter.setFont(kit::theme().font(11, 500));
    // With 4 pixels free on each side the word has 112 pixels; what goes beyond that is clipped.
    painter.drawText(QRectF(4, 38, width() - 8, 18), Qt::AlignCenter, m_text);
}

} // namespace app::catalogue
